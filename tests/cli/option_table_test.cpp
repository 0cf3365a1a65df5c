#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/help_text.h"

namespace heightconv::cli {
namespace {

constexpr Option kCount{.name = "count", .valueName = "N", .defaultValue = "7"};
constexpr Option kVeryLongName{.name = "a-very-long-name", .valueName = "VALUE"};
constexpr Option kRange{
    .name = "range", .valueName = "LOW HIGH", .words = 2, .oneWordValue = "auto"};
constexpr Option kLoud{.name = "loud", .words = 0, .help = "its own words"};
constexpr Option kText{.name = "text", .valueName = "TEXT", .defaultValue = "22"};

TEST(OptionTableTest, TheHelpListsEachEntryInTheHelpColumn) {
    const std::vector<OptionEntry> entries{
        {kCount, "how many (default {default})\nand a second line"},
        {kVeryLongName, "starts on the next line"},
        {kRange, "two words or one"},
        {kLoud},
        {{&kCount, &kText}, "both (defaults {default:count}, \"{default:text}\", {default:none})"},
    };
    EXPECT_EQ(OptionsHelp(entries),
              "  --count N          how many (default 7)\n"
              "                     and a second line\n"
              "  --a-very-long-name VALUE\n"
              "                     starts on the next line\n"
              "  --range LOW HIGH, --range auto\n"
              "                     two words or one\n"
              "  --loud             its own words\n"
              "  --count N, --text TEXT\n"
              "                     both (defaults 7, \"22\", {default:none})\n");
    EXPECT_EQ(FindOption(entries, "text"), &kText);
    EXPECT_EQ(FindOption(entries, "tex"), nullptr);
    EXPECT_EQ(OptionNames(entries),
              (std::vector<std::string_view>{"count", "a-very-long-name", "range", "count", "text",
                                             "loud"}));
}

TEST(OptionTableTest, UsagesOfTwentyCharactersKeepTheirLine) {
    // "  --preview FILE.png" is 20 characters: one space before the help column.
    constexpr Option kPreview{.name = "preview", .valueName = "FILE.png"};
    constexpr Option kLonger{.name = "previews", .valueName = "FILE.png"};
    EXPECT_EQ(OptionsHelp(std::vector<OptionEntry>{{kPreview, "x"}, {kLonger, "y"}}),
              "  --preview FILE.png x\n"
              "  --previews FILE.png\n"
              "                     y\n");
}

TEST(OptionTableTest, DefaultsAreMadeOfTheCoresNumbers) {
    EXPECT_EQ(std::string_view(kDecimalText<18>.data()), "18");
    EXPECT_EQ(std::string_view(kDecimalText<-8192>.data()), "-8192");
    EXPECT_EQ(std::string_view(kDecimalText<0>.data()), "0");
    EXPECT_EQ(std::string_view(kDecimalText<-2147483647 - 1>.data()), "-2147483648");
}

TEST(OptionTableTest, EachCommandNamesAnOptionOnceAndReplacesEveryDefaultMark) {
    for (const Command* command : Commands()) {
        SCOPED_TRACE(std::string(command->name));
        std::vector<std::string_view> names = OptionNames(command->options);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
        EXPECT_EQ(HelpText(std::string(command->name)).find("{default"), std::string::npos);
    }
}

struct WordsCase {
    std::vector<std::string> words;  // after "convert a.tif b.conv"
    std::string scale;               // --scale as the line keeps it, or the usage error
};

TEST(OptionTableTest, TheParserTakesAsManyWordsAsTheTableSays) {
    const WordsCase cases[] = {
        {{"--scale", "0", "5"}, "0 5"},
        {{"--scale=-500", "8500"}, "-500 8500"},
        {{"--scale", "auto"}, "auto"},
        {{"--scale", "0", "5", "c"}, "Unexpected argument 'c'"},
        {{"--scale", "auto", "5"}, "Unexpected argument '5'"},
        {{"--scale", "0"}, "Option '--scale' needs two values, LEAST GREATEST, or auto"},
        {{"--scale"}, "Option '--scale' needs a value"},
        {{"--fill-voids=yes"}, "Option '--fill-voids' takes no value"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"convert", "a.tif", "b.conv"};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.scale);
        try {
            EXPECT_EQ(ParseCommandLine(arguments).Option(kScaleOption, ""), c.scale);
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.scale);
            EXPECT_EQ(error.Command(), "convert");
        }
    }
}

}  // namespace
}  // namespace heightconv::cli
