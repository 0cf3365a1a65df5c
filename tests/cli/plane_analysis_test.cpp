#include "cli/plane_analysis.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/conversion_rules.h"

namespace heightconv::cli {
namespace {

std::unique_ptr<HeightStore> FromQuotients(std::int32_t base, const std::function<int(int)>& q) {
    auto store = std::make_unique<HeightStore>();
    for (int k = 0; k < kCellCount; ++k)
        store->RawSamples[k / 256][k % 256] = RawSampleForQuotient(q(k));
    ConvertRawSamples(*store, base);
    return store;
}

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
    int least_q;
    int greatest_q;
    std::int16_t highest_base;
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
        const auto store = FromQuotients(
            c.base, [&](int k) { return c.least_q + k % (c.greatest_q - c.least_q + 1); });
        const PlaneAnalysis analysis = AnalysePlanes(*store);
        ASSERT_TRUE(analysis.raw_rule);
        EXPECT_EQ(analysis.raw_rule->highest_base, c.highest_base);
        EXPECT_EQ(analysis.raw_rule->largest_quotient, c.greatest_q - c.least_q);
        EXPECT_EQ(analysis.raw_rule->OtherBaseCount(), 1024 - (c.greatest_q - c.least_q));
        EXPECT_FALSE(FirstCellNotFromBase(store->UpperHeights, c.base));
        EXPECT_FALSE(analysis.lower_mismatch);
    }
}

struct PictureCase {
    const char* name;
    std::int32_t modifier;
    int least_level;
    int greatest_level;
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
            return c.least_level + k % (c.greatest_level - c.least_level + 1);
        });
        const PlaneAnalysis analysis = AnalysePlanes(*store);
        ASSERT_TRUE(analysis.picture_rule);
        EXPECT_EQ(analysis.picture_rule->modifier, c.modifier);
        EXPECT_EQ(analysis.picture_rule->least_level, c.least_level);
        EXPECT_EQ(analysis.picture_rule->greatest_level, c.greatest_level);
    }
}

TEST(PlaneAnalysisTest, NamesTheExtremesAndTheFirstCellThatFitsNoRule) {
    auto store = FromQuotients(-8192, [](int k) { return k % 1025; });
    store->UpperHeights[CellIndex(9, 2)] = 5;  // not -8192 + 8q
    store->LowerHeights[CellIndex(9, 2)] = 5 - 32;
    store->UpperHeights[CellIndex(4, 3)] = 32767;
    store->LowerHeights[CellIndex(4, 3)] = 32767 - 32;
    PlaneAnalysis analysis = AnalysePlanes(*store);
    EXPECT_FALSE(analysis.raw_rule);
    EXPECT_FALSE(analysis.picture_rule);
    EXPECT_EQ(analysis.least.height, -8192);
    EXPECT_EQ(analysis.greatest.height, 32767);
    EXPECT_EQ(analysis.greatest.x, 4);
    EXPECT_EQ(analysis.greatest.y, 3);
    const auto cell = FirstCellNotFromBase(store->UpperHeights, -8192);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->x, 9);
    EXPECT_EQ(cell->y, 2);

    store->LowerHeights[CellIndex(200, 100)] = 0;
    analysis = AnalysePlanes(*store);
    ASSERT_TRUE(analysis.lower_mismatch);
    EXPECT_EQ(analysis.lower_mismatch->x, 200);
    EXPECT_EQ(analysis.lower_mismatch->y, 100);
}

}  // namespace
}  // namespace heightconv::cli
