/*
 * Checks the height rules and the header parsing against values worked out by hand. The conversion
 * tests share a fixture that fills both height planes of a fresh HeightStore with a stale value; a
 * test loads a source plane, converts, and has CellsOtherThan scan the 65,536 cells for a pair
 * other than the expected one. To check placement, a test first verifies one special cell,
 * overwrites it with the background pair and then scans. The header tests and the last test call
 * the rules directly and need no store.
 */
#include "core/conversion_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/height_store.h"

namespace heightconv {
namespace {

// Default-initialised over memory full of ones: every plane must still come out zero.
TEST(HeightStoreTest, StartsAtZero) {
    const auto memory = std::make_unique<std::byte[]>(sizeof(HeightStore));
    // make_unique has just zeroed these bytes, which would hide a plane without an initialiser.
    std::fill_n(memory.get(), sizeof(HeightStore), std::byte{0xFF});
    // There are no parentheses or braces after the type: they could ask for value-initialisation,
    // which may zero the memory before any member initialiser runs.
    const HeightStore& store = *new (memory.get()) HeightStore;

    const auto zero = [](const auto& grid) {
        return std::all_of(grid.begin(), grid.end(), [](const auto& row) {
            return std::all_of(row.begin(), row.end(), [](auto v) { return v == 0; });
        });
    };
    const auto zero_plane = [](const auto& plane) {
        return std::all_of(plane.begin(), plane.end(), [](auto v) { return v == 0; });
    };
    EXPECT_TRUE(zero(store.Heightmap));
    EXPECT_TRUE(zero(store.RawSamples));
    EXPECT_TRUE(zero_plane(store.HeaderWords));
    EXPECT_TRUE(zero_plane(store.UpperHeights));
    EXPECT_TRUE(zero_plane(store.LowerHeights));
}

// --- header -------------------------------------------------------------------------------------

struct HeaderCase {
    std::string_view first;
    std::string_view second;
    // This is first + 256 * second, kept to 16 bits: 300 and 1 give 556, while 1 and -1 give -255,
    // stored as 65281.
    std::uint16_t word0;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << "first '" << c.first << "' second '" << c.second << "'";
}

class BuildHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(BuildHeaderTest, FirstWordCombinesTheBytesAndTheRestIsFixed) {
    const auto& c = GetParam();
    const HeaderBlock expected{c.word0, 128, 16, 0, 0, 0, 1, 0, 1};
    EXPECT_EQ(BuildHeader(c.first, c.second), expected);
}

// The texts are read as 32-bit integers, with $ for hexadecimal and leading spaces allowed.
// $FFFFFFFF counts as -1, so the word is 65535. In the last pair the low half of the first number
// is 0 and that of the second is 65535, and 256 * 65535 keeps 0xFF00, or 65280.
INSTANTIATE_TEST_SUITE_P(Table, BuildHeaderTest,
                         testing::Values(HeaderCase{"22", "23", 5910},
                                         HeaderCase{"255", "255", 65535},
                                         HeaderCase{"256", "0", 256}, HeaderCase{"-1", "0", 65535},
                                         HeaderCase{"$10", "1", 272}, HeaderCase{"300", "1", 556},
                                         HeaderCase{"0", "256", 0}, HeaderCase{"1", "-1", 65281},
                                         HeaderCase{"$FFFFFFFF", "0", 65535},
                                         HeaderCase{"  22", "23", 5910},
                                         HeaderCase{"-2147483648", "2147483647", 65280}));

struct BadHeaderCase {
    std::string_view first;
    std::string_view second;
    // The text the message must quote, spaces included.
    std::string_view named;
};

void PrintTo(const BadHeaderCase& c, std::ostream* os) {
    *os << "first '" << c.first << "' second '" << c.second << "'";
}

class BadHeaderTest : public testing::TestWithParam<BadHeaderCase> {};

// The second byte is read first, so it is the one named when both are bad.
TEST_P(BadHeaderTest, NamesTheFirstBadTextInReadingOrder) {
    const auto& c = GetParam();
    try {
        BuildHeader(c.first, c.second);
        // Without this, a call that accepts the bad text would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "'" + std::string(c.named) + "' is not a valid integer value");
    }
}

// A trailing space is refused although a leading one is accepted, and 2147483648 is one above the
// largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Table, BadHeaderTest,
                         testing::Values(BadHeaderCase{"22 ", "23", "22 "},
                                         BadHeaderCase{"", "23", ""},
                                         BadHeaderCase{"22", " 23 ", " 23 "},
                                         BadHeaderCase{"abc", "xyz", "xyz"},
                                         BadHeaderCase{"2147483648", "0", "2147483648"}));

// --- conversions --------------------------------------------------------------------------------

constexpr std::int16_t kStale = 0x5A5A;

// Both planes start out stale so that every check also proves each cell was overwritten.
class ConversionTest : public testing::Test {
  protected:
    ConversionTest() {
        store_->UpperHeights.fill(kStale);
        store_->LowerHeights.fill(kStale);
    }

    // The cells whose heights differ from (upper, lower), at most a few for the message.
    std::string CellsOtherThan(std::int16_t upper, std::int16_t lower) const {
        std::string cells;
        int count = 0;
        for (int i = 0; i < kCellCount; ++i) {
            if (store_->UpperHeights[i] == upper && store_->LowerHeights[i] == lower)
                continue;
            // Counting goes on past the fourth cell so that the message can give the full number,
            // while the listing stays short.
            if (++count <= 4) {
                cells += " cell " + std::to_string(i) + " = " +
                         std::to_string(store_->UpperHeights[i]) + "/" +
                         std::to_string(store_->LowerHeights[i]);
            }
        }
        // An empty result means full agreement; comparing with "" makes a failure print the
        // differing cells.
        return count == 0 ? "" : std::to_string(count) + " cells differ:" + cells;
    }

    std::unique_ptr<HeightStore> store_ = std::make_unique<HeightStore>();
};

struct LevelCase {
    std::uint8_t level;
    std::int32_t modifier;
    std::int16_t upper;
    std::int16_t lower;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << int{c.level} << " modifier " << c.modifier;
}

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second testing::Test base.
class ConvertHeightmapTest : public ConversionTest,
                             public testing::WithParamInterface<LevelCase> {};

TEST_P(ConvertHeightmapTest, EveryCellGetsTheWrappedProduct) {
    const auto& c = GetParam();
    for (auto& column : store_->Heightmap)
        column.fill(c.level);
    // The modifier only matters modulo 65,536.
    for (const std::int32_t m : {c.modifier, c.modifier + 65536, c.modifier - 65536}) {
        SCOPED_TRACE("modifier " + std::to_string(m));
        ConvertHeightmap(*store_, m);
        EXPECT_EQ(CellsOtherThan(c.upper, c.lower), "");
    }
}

// Products outside 16 bits wrap: level 63 with modifier 255 is -193 * 255 = -49215, plus 65536 is
// 16321. Level 0 with 128 lands exactly on -32768, so there the lower height wraps to 32736
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertHeightmapTest,
    testing::Values(LevelCase{0, 1, -256, -288}, LevelCase{0, 18, -4608, -4640},
                    LevelCase{0, 128, -32768, 32736}, LevelCase{0, 129, 32512, 32480},
                    LevelCase{0, 255, 256, 224}, LevelCase{63, 1, -193, -225},
                    LevelCase{63, 18, -3474, -3506}, LevelCase{63, 128, -24704, -24736},
                    LevelCase{63, 129, -24897, -24929}, LevelCase{63, 255, 16321, 16289},
                    LevelCase{128, 1, -128, -160}, LevelCase{128, 18, -2304, -2336},
                    LevelCase{128, 128, -16384, -16416}, LevelCase{128, 129, -16512, -16544},
                    LevelCase{128, 255, -32640, -32672}, LevelCase{255, 1, -1, -33},
                    LevelCase{255, 18, -18, -50}, LevelCase{255, 128, -128, -160},
                    LevelCase{255, 129, -129, -161}, LevelCase{255, 255, -255, -287}));

TEST_F(ConversionTest, UntouchedLevelsWithTheDefaultModifierGiveTheDefaultPlanes) {
    ConvertHeightmap(*store_, 18);
    EXPECT_EQ(CellsOtherThan(-4608, -4640), "");
}

struct PixelCase {
    int x;
    int y;
    int cell;
};

TEST_F(ConversionTest, PixelXYLandsInCellYTimes256PlusX) {
    const PixelCase cases[] = {
        {0, 0, 0}, {255, 0, 255}, {0, 1, 256}, {3, 2, 515}, {255, 255, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE("pixel " + std::to_string(c.x) + "," + std::to_string(c.y));
        store_->Heightmap = {};
        store_->Heightmap[c.x][c.y] = 1;
        ConvertHeightmap(*store_, 1);
        EXPECT_EQ(store_->UpperHeights[c.cell], -255);
        EXPECT_EQ(store_->LowerHeights[c.cell], -287);
        // The checked cell takes on the background pair, so one scan can show that no other cell
        // moved.
        store_->UpperHeights[c.cell] = -256;
        store_->LowerHeights[c.cell] = -288;
        EXPECT_EQ(CellsOtherThan(-256, -288), "");
    }
}

struct SampleCase {
    std::uint16_t sample;
    std::int32_t base;
    std::int16_t upper;
    std::int16_t lower;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << "sample " << c.sample << " base " << c.base;
}

class ConvertRawSamplesTest : public ConversionTest,
                              public testing::WithParamInterface<SampleCase> {};

// The table includes results that wrap: sample 65535 has quotient 1024, and 30000 + 8192 = 38192
// is stored as -27344. A base of 65536 acts as 0.
TEST_P(ConvertRawSamplesTest, EveryCellGetsBasePlusEightTimesTheRoundedQuotient) {
    const auto& c = GetParam();
    for (auto& row : store_->RawSamples)
        row.fill(c.sample);
    ConvertRawSamples(*store_, c.base);
    EXPECT_EQ(CellsOtherThan(c.upper, c.lower), "");
}

// Quotients of x.5 round to the even neighbour: 32 -> 0, 96 -> 2, 160 -> 2, 65504 -> 1024.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRawSamplesTest,
    testing::Values(SampleCase{0, -8192, -8192, -8224}, SampleCase{0, 0, 0, -32},
                    SampleCase{31, -8192, -8192, -8224}, SampleCase{31, 0, 0, -32},
                    SampleCase{32, -8192, -8192, -8224}, SampleCase{32, 0, 0, -32},
                    SampleCase{33, -8192, -8184, -8216}, SampleCase{33, 0, 8, -24},
                    SampleCase{96, -8192, -8176, -8208}, SampleCase{96, 0, 16, -16},
                    SampleCase{160, -8192, -8176, -8208}, SampleCase{160, 0, 16, -16},
                    SampleCase{65503, -8192, -8, -40}, SampleCase{65503, 0, 8184, 8152},
                    SampleCase{65504, -8192, 0, -32}, SampleCase{65504, 0, 8192, 8160},
                    SampleCase{65535, -8192, 0, -32}, SampleCase{65535, 0, 8192, 8160},
                    SampleCase{65535, 30000, -27344, -27376}, SampleCase{0, -32768, -32768, 32736},
                    SampleCase{96, 65536, 16, -16}));

// The sample is a position k in the raw file and selects RawSamples[k / 256][k % 256], so x = k /
// 256 and y = k % 256. The cell is y * 256 + x: sample 1 goes to 256 and sample 256 to 1, while
// 257 lies on the diagonal and stays put.
struct SampleIndexCase {
    int sample;
    int cell;
};

// The raw file lists the block column by column, so sample k lands in the transposed cell.
TEST_F(ConversionTest, RawSampleKLandsInTheTransposedCell) {
    const SampleIndexCase cases[] = {{0, 0},   {1, 256},   {255, 65280},
                                     {256, 1}, {257, 257}, {65535, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE("sample " + std::to_string(c.sample));
        store_->RawSamples = {};
        // A sample of 64 is exactly quotient 1, which adds 8 to the base without rounding.
        store_->RawSamples[c.sample / 256][c.sample % 256] = 64;
        ConvertRawSamples(*store_, 0);
        EXPECT_EQ(store_->UpperHeights[c.cell], 8);
        EXPECT_EQ(store_->LowerHeights[c.cell], -24);
        store_->UpperHeights[c.cell] = 0;
        store_->LowerHeights[c.cell] = -32;
        EXPECT_EQ(CellsOtherThan(0, -32), "");
    }
}

// The way back from a height: every quotient's sample converts to base + 8q, for any base.
TEST_F(ConversionTest, TheSampleForAQuotientConvertsBackToIt) {
    // The remainder runs through the quotients 0 to 1024 again and again, so the 65,536 samples
    // cover each of them at least 63 times.
    for (int i = 0; i < kCellCount; ++i)
        store_->RawSamples[i / 256][i % 256] = RawSampleForQuotient(i % (kLargestRawQuotient + 1));
    // 1024 * 64 = 65536 does not fit a 16-bit sample. 65504 is 1023.5 steps and rounds to the even
    // 1024, so it is the smallest sample with that quotient.
    EXPECT_EQ(RawSampleForQuotient(1024), 65504);
    for (const std::int32_t base : {-8192, 0, 30000}) {
        SCOPED_TRACE("base " + std::to_string(base));
        ConvertRawSamples(*store_, base);
        for (int i = 0; i < kCellCount; ++i) {
            // With base 30000 the larger quotients pass 32767, so the expected height needs the
            // same wrap to 16 bits: 30000 + 8 * 1024 becomes -27344.
            const auto expected = static_cast<std::int16_t>(base + 8 * (i % 1025));
            // i / 256 and i % 256 are x and y as in the filling loop, so CellIndex finds the
            // transposed cell of sample i. ASSERT stops at the first bad cell instead of reporting
            // thousands.
            ASSERT_EQ(store_->UpperHeights[CellIndex(i / 256, i % 256)], expected)
                << "sample " << i;
        }
    }
}

// Each conversion reads only its own source, whatever ran before.
TEST_F(ConversionTest, EachConversionReplacesThePreviousOne) {
    // Both sources are loaded up front with values whose results differ, so a conversion that read
    // the other plane would give the wrong pair.
    for (auto& column : store_->Heightmap)
        column.fill(255);
    for (auto& row : store_->RawSamples)
        row.fill(65535);

    ConvertHeightmap(*store_, 18);
    ASSERT_EQ(CellsOtherThan(-18, -50), "");
    ConvertRawSamples(*store_, -8192);
    EXPECT_EQ(CellsOtherThan(0, -32), "");
    ConvertHeightmap(*store_, 1);
    EXPECT_EQ(CellsOtherThan(-1, -33), "");
}

}  // namespace
}  // namespace heightconv

namespace heightconv {
namespace {

// The rules' single values and their inverses, worked out by hand.
TEST(RuleValuesTest, ThePictureRuleTheLowerHeightAndTheWaysBack) {
    // (level - 256) * modifier, in 16 bits.
    EXPECT_EQ(PictureRuleHeight(0, 18), -4608);
    EXPECT_EQ(PictureRuleHeight(63, 18), -3474);
    EXPECT_EQ(PictureRuleHeight(255, 18), -18);
    EXPECT_EQ(PictureRuleHeight(0, 65536 + 1), -256);  // only the low 16 bits of the modifier
    EXPECT_EQ(PictureRuleHeight(0, 128), -32768);
    EXPECT_EQ(PictureRuleHeight(1, -200), -14536);  // -255 * -200 = 51000, less 65536
    EXPECT_EQ(LowerHeightOf(0), -32);
    EXPECT_EQ(LowerHeightOf(-32768), 32736);  // wraps
    // Word 0 = first byte + 256 * second byte.
    EXPECT_EQ(SplitHeaderWord(5910).first, 22);
    EXPECT_EQ(SplitHeaderWord(5910).second, 23);
    EXPECT_EQ(SplitHeaderWord(0xFFFF).first, 255);
    EXPECT_EQ(SplitHeaderWord(0xFFFF).second, 255);
    EXPECT_TRUE(HasUsualHeaderTail(BuildHeader("0", "0")));
    HeaderBlock odd = BuildHeader("0", "0");
    // Word 8 is the last one and is usually 1; one changed word is enough to make the tail
    // unusual.
    odd[8] = 2;
    EXPECT_FALSE(HasUsualHeaderTail(odd));
    // Height base + 8q, q in 0..1024.
    EXPECT_EQ(RawQuotientOf(-8192, -8192), 0);
    EXPECT_EQ(RawQuotientOf(-8184, -8192), 1);
    // 8192 / 8 = 1024 is the largest quotient a 16-bit sample can reach, so the next step up has
    // no answer.
    EXPECT_EQ(RawQuotientOf(0, -8192), 1024);
    EXPECT_EQ(RawQuotientOf(8, -8192), std::nullopt);      // q = 1025
    EXPECT_EQ(RawQuotientOf(-8191, -8192), std::nullopt);  // not a step of 8
    EXPECT_EQ(RawQuotientOf(-32752, 32760), 3);            // 32760 + 24 wraps to -32752
    EXPECT_EQ(RawQuotientOf(16, 8 + 65536), 1);            // a base counts modulo 65,536
}

}  // namespace
}  // namespace heightconv
