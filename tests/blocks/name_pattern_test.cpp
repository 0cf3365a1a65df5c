#include "blocks/name_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/error.h"

namespace heightconv::blocks {
namespace {

struct NameCase {
    const char* pattern;
    int bx, by;
    const char* name;
};

TEST(NamePatternTest, NamesEveryBlockAndReadsTheNameBack) {
    const NameCase cases[] = {
        {"{x}_{y}.conv", 12, 3, "12_3.conv"},
        {"{x:03}_{y:03}.conv", 7, 12, "007_012.conv"},
        {"{x:03}_{y:03}.conv", 1234, 0, "1234_000.conv"},  // wider than the padding
        {"{x:02}{y:02}.conv", 5, 31, "0531.conv"},
        {"{y}/{x}.conv", 4, 9, "9/4.conv"},
        {"rows/{y:04}/col-{x}.conv", 0, 11, "rows/0011/col-0.conv"},
        {"t{y}-{x}.{x}.bin", 2, 0, "t0-2.2.bin"},
        {"{x}{z}{y}", 1, 2, "1{z}2"},  // braces that are no field are text
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const NamePattern pattern(c.pattern);
        EXPECT_EQ(pattern.Name(c.bx, c.by), c.name);
        EXPECT_EQ(pattern.Match(c.name), (std::pair{c.bx, c.by}));
    }
}

TEST(NamePatternTest, MatchesOnlyTheNamesItMakes) {
    const NamePattern padded("{x:03}_{y:03}.conv");
    const NamePattern plain("{x}_{y}.conv");
    const NamePattern twice("t{y}-{x}.{x}.bin");
    const std::pair<const NamePattern*, const char*> strangers[] = {
        {&padded, "7_012.conv"},     // too few digits
        {&padded, "0007_012.conv"},  // a zero too many
        {&plain, "07_3.conv"},       // a zero the pattern never writes
        {&plain, "1_2.conv.tmp"},   {&plain, "x_2.conv"},
        {&plain, "_2.conv"},        {&plain, "99999999999_1.conv"},  // beyond any block number
        {&twice, "t0-2.3.bin"},                                      // one column, two numbers
    };
    for (const auto& [pattern, name] : strangers)
        EXPECT_EQ(pattern->Match(name), std::nullopt) << name;
}

TEST(NamePatternTest, RefusesPatternsThatDoNotNameEachBlockInsideTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"{x}.conv", "needs both {x} and {y}"},
        {"{x:3}_{y}", "pads with zeros as {x:0N} and {y:0N}, N from 1 to 9"},
        {"{x:010}_{y}", "pads with zeros as {x:0N} and {y:0N}, N from 1 to 9"},
        {"{x:0}_{y}", "pads with zeros as {x:0N} and {y:0N}, N from 1 to 9"},
        {"{x}_{y:02", "has a field that is not closed with '}'"},
        {"{x_{y}", "needs both {x} and {y}"},  // "{x_" is text
        {"/abs/{x}_{y}", "names files inside OUTDIR"},
        {"../{x}_{y}", "names files inside OUTDIR"},
        {"a/./{x}_{y}", "names files inside OUTDIR"},
        {"a//{x}_{y}", "names files inside OUTDIR"},
        {"{y}/{x}/", "names files inside OUTDIR"},
    };
    for (const auto& [pattern, message] : cases) {
        SCOPED_TRACE(pattern);
        try {
            NamePattern unused(pattern);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(message)) << error.what();
        }
    }
}

TEST(NamePatternTest, FieldsThatRunTogetherNeedPaddingForTheWholeGrid) {
    struct Case {
        const char* pattern;
        int columns, rows;
        bool apart;
    };
    const Case cases[] = {
        {"{x}_{y}.conv", 5000, 5000, true}, {"{x}{y}.conv", 2, 2, false},
        {"{x:02}{y}.conv", 100, 9, true},   {"{x:02}{y}.conv", 101, 9, false},
        {"{y:03}{x}", 5, 1000, true},       {"{y:03}{x}", 5, 1001, false},
        {"{x}1{y}.conv", 2, 2, false},      {"{x}a{y}", 99999, 99999, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamePattern(c.pattern).NamesEveryBlockApart(c.columns, c.rows), c.apart)
            << c.pattern << " on " << c.columns << " x " << c.rows;
    }
}

}  // namespace
}  // namespace heightconv::blocks
