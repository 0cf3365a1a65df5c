/*
 * Builds height stores whose conversion setting is known and checks that AnalysePlanes recovers
 * it. Raw cases pass through ConvertRawSamples and picture cases through ConvertHeightmap; a third
 * test then edits converted heights until no rule fits. The last suite skips the analysis: it
 * fills in PlaneAnalysis by hand and checks the wording that InspectReport gives it.
 */
#include "cli/commands/plane_analysis.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/conversion_rules.h"

namespace heightconv::cli {
namespace {

// Lays the quotients out row by row, cell k in row k / 256 and column k % 256, then converts them,
// so that the upper height of cell k is base + 8 × q(k) cut to 16 bits.
std::unique_ptr<HeightStore> FromQuotients(std::int32_t base, const std::function<int(int)>& q) {
    auto store = std::make_unique<HeightStore>();
    for (int k = 0; k < kCellCount; ++k)
        store->RawSamples[k / 256][k % 256] = RawSampleForQuotient(q(k));
    ConvertRawSamples(*store, base);
    return store;
}

// The picture counterpart of FromQuotients. The cast to 8 bits drops anything above 255, so g has
// to stay within 0..255 for the expected levels to hold.
std::unique_ptr<HeightStore> FromLevels(std::int32_t modifier, const std::function<int(int)>& g) {
    auto store = std::make_unique<HeightStore>();
    for (int k = 0; k < kCellCount; ++k)
        store->Heightmap[k / 256][k % 256] = static_cast<std::uint8_t>(g(k));
    ConvertHeightmap(*store, modifier);
    return store;
}

struct RawCase {
    const char* name;
    std::int32_t base;
    int leastQ;
    int greatestQ;
    // The base under which the lowest height comes from sample 0: base + 8 × leastQ, wrapped to 16
    // bits. For example -8192 + 8 × 5 = -8152, and 65552 + 8 × 3 = 65576, which wraps to 40.
    std::int16_t highestBase;
};

// The heights wrap around 16 bits where base + 8q passes 32767.
TEST(PlaneAnalysisTest, FindsTheHighestRawBaseAndTheQuotientRange) {
    const RawCase cases[] = {
        {"full range", -8192, 0, 1024, -8192},
        {"lowest sample above 0", -8192, 5, 100, -8152},
        {"one height", 0, 7, 7, 56},
        {"wrapping past 32767", 30000, 0, 1024, 30000},
        {"a base beyond 16 bits", 65536 + 16, 3, 900, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The modulus makes the quotients reach both ends of the range: 5..100 repeats every 96
        // cells.
        const auto store = FromQuotients(
            c.base, [&](int k) { return c.leastQ + k % (c.greatestQ - c.leastQ + 1); });
        const PlaneAnalysis analysis = AnalysePlanes(*store);
        ASSERT_TRUE(analysis.rawRule);
        EXPECT_EQ(analysis.rawRule->highestBase, c.highestBase);
        EXPECT_EQ(analysis.rawRule->largestQuotient, c.greatestQ - c.leastQ);
        // Lowering the base by 8 raises every quotient by 1, which works until the largest reaches
        // 1024. Quotients 5..100 span 95, which leaves 929 other bases; the full range leaves
        // none.
        EXPECT_EQ(analysis.rawRule->OtherBaseCount(), 1024 - (c.greatestQ - c.leastQ));
        EXPECT_FALSE(FirstCellNotFromBase(store->UpperHeights, c.base));
        EXPECT_FALSE(analysis.lowerMismatch);
    }
}

struct PictureCase {
    const char* name;
    std::int32_t modifier;
    int leastLevel;
    int greatestLevel;
};

TEST(PlaneAnalysisTest, FindsThePictureModifierAndLevels) {
    const PictureCase cases[] = {
        {"default picture", 18, 63, 103},
        {"every level", 1, 0, 255},
        {"negative modifier", -5, 10, 200},
        {"large modifier", 255, 100, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = FromLevels(c.modifier, [&](int k) {
            return c.leastLevel + k % (c.greatestLevel - c.leastLevel + 1);
        });
        const PlaneAnalysis analysis = AnalysePlanes(*store);
        ASSERT_TRUE(analysis.pictureRule);
        EXPECT_EQ(analysis.pictureRule->modifier, c.modifier);
        EXPECT_EQ(analysis.pictureRule->leastLevel, c.leastLevel);
        EXPECT_EQ(analysis.pictureRule->greatestLevel, c.greatestLevel);
    }
}

TEST(PlaneAnalysisTest, NamesTheExtremesAndTheFirstCellThatFitsNoRule) {
    // The quotients repeat through 0..1024, so before the edits below the upper heights run from
    // -8192 to 0.
    auto store = FromQuotients(-8192, [](int k) { return k % 1025; });
    store->UpperHeights[CellIndex(9, 2)] = 5;  // not -8192 + 8q
    // Stays 32 below the edited upper height, as in a converted cell, so that this edit breaks the
    // height rules but not the distance between the planes.
    store->LowerHeights[CellIndex(9, 2)] = 5 - 32;
    store->UpperHeights[CellIndex(4, 3)] = 32767;
    store->LowerHeights[CellIndex(4, 3)] = 32767 - 32;
    PlaneAnalysis analysis = AnalysePlanes(*store);
    EXPECT_FALSE(analysis.rawRule);
    EXPECT_FALSE(analysis.pictureRule);
    EXPECT_EQ(analysis.least.height, -8192);
    EXPECT_EQ(analysis.greatest.height, 32767);
    EXPECT_EQ(analysis.greatest.x, 4);
    EXPECT_EQ(analysis.greatest.y, 3);
    // Both edited cells miss the base: 5 + 8192 and 32767 + 8192 leave 5 and 7 when divided by 8.
    // The expected cell is the one in row 2, so the search must go row by row; column by column, x
    // = 4 would come first.
    const auto cell = FirstCellNotFromBase(store->UpperHeights, -8192);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->x, 9);
    EXPECT_EQ(cell->y, 2);

    // Unedited lower heights end at 0 - 32 = -32, so 0 cannot be right here whatever the cell's
    // quotient is.
    store->LowerHeights[CellIndex(200, 100)] = 0;
    analysis = AnalysePlanes(*store);
    ASSERT_TRUE(analysis.lowerMismatch);
    EXPECT_EQ(analysis.lowerMismatch->x, 200);
    EXPECT_EQ(analysis.lowerMismatch->y, 100);
}

}  // namespace
}  // namespace heightconv::cli

#include "cli/commands/inspect_report.h"

namespace heightconv::cli {
namespace {

// The report's lines about other settings that fit, in the singular and the plural.
TEST(InspectReportTest, CountsOtherSettingsInTheRightNumber) {
    const auto store = std::make_unique<HeightStore>();
    const auto rule_lines = [&](PlaneAnalysis analysis) {
        const std::string report = InspectReport("f.conv", *store, analysis);
        // Drops the lines before the rule. A report without "rule: " makes find return npos, and
        // substr then throws, which fails the test.
        return report.substr(report.find("rule: "));
    };
    PlaneAnalysis raw;
    // The second number is the largest quotient: 1023 leaves room for one step of 8 down, to
    // -8200, and 1021 further down leaves room for three, to -8216.
    raw.rawRule = RawRuleFit{-8192, 1023};
    EXPECT_EQ(rule_lines(raw),
              "rule: raw rule, raw base -8192, samples q × 64 with q in 0..1023\n"
              "  other raw base that fits: -8200 (the lowest height then comes from a sample "
              "above 0)\n");
    raw.rawRule = RawRuleFit{-8192, 1021};
    EXPECT_EQ(rule_lines(raw),
              "rule: raw rule, raw base -8192, samples q × 64 with q in 0..1021\n"
              "  other raw bases that fit: -8200 down to -8216 in steps of 8 (the lowest height "
              "then comes from a sample above 0)\n");
    PlaneAnalysis picture;
    // The last number is the count of other modifiers that fit, which picks between "modifier
    // fits" and "modifiers fit".
    picture.pictureRule = PictureRuleFit{5, 0, 10, 1};
    EXPECT_EQ(rule_lines(picture),
              "rule: picture rule, height modifier 5, levels 0..10 (1 other modifier fits too)\n");
    picture.pictureRule = PictureRuleFit{5, 0, 10, 3};
    EXPECT_EQ(rule_lines(picture),
              "rule: picture rule, height modifier 5, levels 0..10 (3 other modifiers fit too)\n");
}

}  // namespace
}  // namespace heightconv::cli
