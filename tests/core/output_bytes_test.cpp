/*
 * Pins the exact bytes of two outputs built from heights in memory: the conversion file and the
 * text listing of levels. The conversion file tests fill a HeightStore, turn it into bytes and
 * compare the 18-byte header or the 6-byte cell records behind it. The listing tests fill a
 * LevelGrid and compare the text by size, by single lines and against a listing built with plain
 * string concatenation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_listing.h"
#include "core/height_store.h"

namespace heightconv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stops at the end of `bytes`, so a range that runs past it gives a shorter slice, which then
// fails the comparison.
Bytes Slice(const std::vector<std::byte>& bytes, std::size_t offset, std::size_t count) {
    Bytes slice;
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i) {
        slice.push_back(static_cast<std::uint8_t>(bytes[i]));
    }
    return slice;
}

// Heights whose two bytes differ from each other and from cell to cell.
void FillDistinctPlanes(HeightStore& store) {
    for (int i = 0; i < kCellCount; ++i) {
        // Unsigned arithmetic is needed because 65535 * 40503 exceeds the int range; the cast
        // keeps the low 16 bits. Cell 0 gets 0x1234 and 0x8765, cell 1 gets 0xB06B and 0xA654.
        store.UpperHeights[i] =
            static_cast<std::int16_t>(static_cast<unsigned>(i) * 40503u + 0x1234u);
        store.LowerHeights[i] =
            static_cast<std::int16_t>(static_cast<unsigned>(i) * 7919u + 0x8765u);
    }
}

// --- conversion file ----------------------------------------------------------------------------

struct HeaderBytesCase {
    std::string_view first;
    std::string_view second;
    std::uint8_t byte0;
    std::uint8_t byte1;
};

TEST(ConversionFileBytesTest, HeaderIsTheNineWordsLittleEndian) {
    // 22 and 23 fill one byte each, 0x16 and 0x17. A first value of -1 fills both bytes, as the
    // 16-bit word 0xFFFF, while 255 leaves the second byte 0.
    const HeaderBytesCase cases[] = {
        {"22", "23", 0x16, 0x17}, {"255", "0", 0xFF, 0x00}, {"-1", "0", 0xFF, 0xFF}};
    auto store = std::make_unique<HeightStore>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + std::string(c.second));
        store->HeaderWords = BuildHeader(c.first, c.second);
        const auto bytes = ConversionFileBytes(*store);
        ASSERT_EQ(bytes.size(), 393'234u);
        EXPECT_EQ(Slice(bytes, 0, 18), (Bytes{c.byte0, c.byte1, 0x80, 0, 0x10, 0, 0, 0, 0, 0, 0, 0,
                                              0x01, 0, 0, 0, 0x01, 0}));
    }
}

TEST(ConversionFileBytesTest, CellIIsTheRecordZeroUpperLowerAtOffset18Plus6I) {
    auto store = std::make_unique<HeightStore>();
    FillDistinctPlanes(*store);
    const auto bytes = ConversionFileBytes(*store);
    ASSERT_EQ(bytes.size(), 18u + 6u * kCellCount);

    int wrong = 0;
    // Stops after four wrong cells, because a layout error could otherwise print a message for
    // every cell.
    for (int i = 0; i < kCellCount && wrong < 4; ++i) {
        const auto upper = static_cast<std::uint16_t>(store->UpperHeights[i]);
        const auto lower = static_cast<std::uint16_t>(store->LowerHeights[i]);
        const Bytes expected{0,
                             0,
                             static_cast<std::uint8_t>(upper & 0xFF),
                             static_cast<std::uint8_t>(upper >> 8),
                             static_cast<std::uint8_t>(lower & 0xFF),
                             static_cast<std::uint8_t>(lower >> 8)};
        const Bytes actual = Slice(bytes, 18 + 6 * static_cast<std::size_t>(i), 6);
        if (actual != expected) {
            ++wrong;
            EXPECT_EQ(actual, expected) << "cell " << i;
        }
    }
}

TEST(ConversionFileBytesTest, DefaultPlanesGiveTheSameRecordEverywhere) {
    auto store = std::make_unique<HeightStore>();
    ConvertHeightmap(*store, 18);
    const auto bytes = ConversionFileBytes(*store);
    // Two zero bytes, then the upper height 0xEE00 (-4608) and the lower height 0xEDE0 (-4640), 32
    // less.
    const Bytes record{0x00, 0x00, 0x00, 0xEE, 0xE0, 0xED};
    for (int i = 0; i < kCellCount; ++i) {
        if (Slice(bytes, 18 + 6 * static_cast<std::size_t>(i), 6) != record) {
            FAIL() << "cell " << i;
        }
    }
}

TEST(ConversionFileBytesTest, TheByteFieldsReachOnlyTheFirstTwoBytes) {
    auto store = std::make_unique<HeightStore>();
    FillDistinctPlanes(*store);
    store->HeaderWords = BuildHeader("22", "23");
    const auto a = ConversionFileBytes(*store);
    store->HeaderWords = BuildHeader("-1", "$7FFFFFFF");
    const auto b = ConversionFileBytes(*store);
    // std::equal below takes no end for b, so the sizes must match before it runs.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(Slice(a, 0, 2), Slice(b, 0, 2));
    EXPECT_TRUE(std::equal(a.begin() + 2, a.end(), b.begin() + 2));
}

// --- height listing -----------------------------------------------------------------------------

// The listing cut at its CRLFs; fails the test if any other line break or a missing final CRLF
// shows up.
std::vector<std::string_view> CrlfLines(std::string_view text) {
    // The views point into the caller's text, so that string must outlive them. Empty text gives
    // no lines.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "text after the last CRLF: " << text.substr(0, 40);
            break;
        }
        const auto line = text.substr(0, end);
        // A lone CR or LF does not end a line, so it is still inside the piece cut at the next
        // CRLF.
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            ADD_FAILURE() << "stray line break in line " << lines.size() + 1;
        }
        lines.push_back(line);
        text.remove_prefix(end + 2);
    }
    return lines;
}

struct UniformListingCase {
    std::uint8_t level;
    std::size_t size;
};

TEST(HeightListingTextTest, UniformLevelsGiveTheKnownSizeAndLines) {
    // Each line has 15 fixed characters, CRLF included, and the numbers 0 to 255 have 658 digits
    // together. Level 0 gives 65536 * 15 + 2 * 256 * 658 + 65536 = 1385472; level 255 adds two
    // digits per line, 131072 bytes.
    const UniformListingCase cases[] = {{0, 1'385'472}, {255, 1'516'544}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelGrid levels;
        for (auto& column : levels)
            column.fill(c.level);
        const std::string text = HeightListingText(levels);
        EXPECT_EQ(text.size(), c.size);

        const auto lines = CrlfLines(text);
        ASSERT_EQ(lines.size(), 65'536u);
        const std::string h = " height=" + std::to_string(c.level);
        // y runs fastest, so cell (x, y) is on line x * 256 + y.
        EXPECT_EQ(lines[0], "x=0 y=0" + h);
        EXPECT_EQ(lines[1], "x=0 y=1" + h);
        EXPECT_EQ(lines[255], "x=0 y=255" + h);
        EXPECT_EQ(lines[256], "x=1 y=0" + h);
        EXPECT_EQ(lines[65'535], "x=255 y=255" + h);
    }
}

TEST(HeightListingTextTest, ALevelIsListedAtItsXAndY) {
    LevelGrid levels{};
    levels[3][200] = 7;
    const auto text = HeightListingText(levels);
    const auto lines = CrlfLines(text);
    ASSERT_EQ(lines.size(), 65'536u);
    // 3 * 256 + 200 = 968. The mirrored cell must stay 0, which shows that x and y are not
    // swapped.
    EXPECT_EQ(lines[968], "x=3 y=200 height=7");
    EXPECT_EQ(lines[200 * 256 + 3], "x=200 y=3 height=0");
}

// Every cell against a plainly built listing, so that each digit count of x, y and level shows up.
TEST(HeightListingTextTest, MatchesALineByLineListingForMixedLevels) {
    LevelGrid levels;
    for (int x = 0; x < kBlockSize; ++x) {
        // The cast keeps the sum modulo 256: x=1, y=20 gives 267, stored as 11. As 13 is odd,
        // every x meets all 256 levels.
        for (int y = 0; y < kBlockSize; ++y)
            levels[x][y] = static_cast<std::uint8_t>(x * 7 + y * 13);
    }
    std::string expected;
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            expected += "x=" + std::to_string(x) + " y=" + std::to_string(y) +
                        " height=" + std::to_string(levels[x][y]) + "\r\n";
        }
    }
    const std::string text = HeightListingText(levels);
    ASSERT_EQ(text.size(), expected.size());
    // EXPECT_EQ on the strings would print over a megabyte each; this shows 30 characters from the
    // first difference. It needs the equal sizes asserted above.
    const auto diff = std::mismatch(text.begin(), text.end(), expected.begin());
    EXPECT_TRUE(diff.first == text.end())
        << "first difference at byte " << diff.first - text.begin() << ": "
        << text.substr(diff.first - text.begin(), 30);
}

}  // namespace
}  // namespace heightconv
