#include "core/block_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_store.h"
#include "core/messages.h"
#include "tests/support/scratch.h"

// The batch kernel against the window's path (HeightStore, ConvertRawSamples or
// ConvertHeightmap, ConversionFileBytes), and against words worked out by hand.
namespace heightconv {
namespace {

using testing::MessageOf;
using testing::ReadWholeFile;
using testing::TempDir;

constexpr HeaderBlock kHeader{5910, 128, 16, 0, 0, 0, 1, 0, 1};
// RandomPartialBlocksGiveTheWindowsBytes takes round % 2 as a direction, so these two must stay 0
// and 1.
constexpr int kRows = 0;
constexpr int kColumns = 1;

// A band of lines of `line_length` cells, with the block starting `offset` cells along them,
// cell (x, y) of the block set from `cell(x, y)`, and cells outside the block set to garbage
// that must not reach the file.
template <class Cell>
struct Band {
    Band(int direction, int lines, int cells, int line_length, int offset, auto cell)
        : storage(static_cast<std::size_t>(kBlockSize * line_length), Cell(0xA5A5)) {
        block.first = storage.data() + offset;
        block.lineStride = line_length;
        block.lines = lines;
        block.cellsPerLine = cells;
        block.order = direction == kColumns ? CellOrder::Columns : CellOrder::Rows;
        for (int line = 0; line < lines; ++line) {
            for (int k = 0; k < cells; ++k) {
                const int x = direction == kColumns ? line : k;
                const int y = direction == kColumns ? k : line;
                storage[static_cast<std::size_t>(line * line_length + offset + k)] = cell(x, y);
            }
        }
    }
    std::vector<Cell> storage;
    BandBlock<Cell> block;
};

// Where the two files first differ, or "same".
std::string FirstDifference(std::span<const std::byte> got, const std::vector<std::byte>& want) {
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    const auto [a, b] = std::mismatch(got.begin(), got.end(), want.begin());
    if (a == got.end())
        return "same";
    // With an 18-byte header and 6-byte records, byte 1554 gives (1554 - 18) / 6 = 256, which is
    // cell (0, 1). For a byte below 18 the difference lies in the header and the cell means
    // nothing.
    const auto at = a - got.begin();
    const auto cell = (at - static_cast<std::ptrdiff_t>(kHeaderBytes)) /
                      static_cast<std::ptrdiff_t>(kRecordBytes);
    return "byte " + std::to_string(at) + " (cell " + std::to_string(cell % kBlockSize) + ", " +
           std::to_string(cell / kBlockSize) + ")";
}

std::vector<std::byte> WindowFileOfSamples(const auto& sample_of, std::int32_t base) {
    auto store = std::make_unique<HeightStore>();
    store->HeaderWords = kHeader;
    for (int x = 0; x < kBlockSize; ++x)
        for (int y = 0; y < kBlockSize; ++y)
            store->RawSamples[x][y] = sample_of(x, y);
    ConvertRawSamples(*store, base);
    return ConversionFileBytes(*store);
}

std::vector<std::byte> WindowFileOfLevels(const auto& level_of, std::int32_t modifier) {
    auto store = std::make_unique<HeightStore>();
    store->HeaderWords = kHeader;
    for (int x = 0; x < kBlockSize; ++x)
        for (int y = 0; y < kBlockSize; ++y)
            store->Heightmap[x][y] = level_of(x, y);
    ConvertHeightmap(*store, modifier);
    return ConversionFileBytes(*store);
}

// Every sample value once: an odd factor permutes 0..65535, so neighbours differ widely.
std::uint16_t EverySample(int x, int y) {
    return static_cast<std::uint16_t>((x * kBlockSize + y) * 40503);
}

// Several bases force 16-bit wrapping: from 32767 a quotient of 1 gives 32775, stored as -32761,
// and with -32768 the lower height of a zero sample wraps to 32736. Bases outside 16 bits count by
// their low half, so 70000 acts as 4464.
constexpr std::int32_t kRawBases[] = {-8192,
                                      0,
                                      100,
                                      -7768,
                                      32767,
                                      -32768,
                                      65535,
                                      70000,
                                      std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};

TEST(BlockRecordsTest, EverySampleGivesTheWindowsBytesUnderEveryBase) {
    auto file = std::make_unique<ConversionFileBuffer>(kHeader);
    for (const int direction : {kRows, kColumns}) {
        // Lines of 773 cells with the block at 259 leave 259 garbage cells before it and 258 after
        // it, so a wrong stride or start picks up garbage or another line's samples.
        const Band<std::uint16_t> band(direction, kBlockSize, kBlockSize, 3 * kBlockSize + 5,
                                       kBlockSize + 3, EverySample);
        for (const std::int32_t base : kRawBases) {
            file->ConvertSamples(band.block, base);
            EXPECT_EQ(FirstDifference(file->Bytes(), WindowFileOfSamples(EverySample, base)),
                      "same")
                << "base " << base << (direction == kRows ? ", rows" : ", columns");
        }
    }
}

TEST(BlockRecordsTest, EveryLevelGivesTheWindowsBytesUnderEveryModifier) {
    // In any one row the 256 values of x give each level once. The factor 7 tells the directions
    // apart: cell (1, 0) holds 1 while cell (0, 1) holds 7.
    const auto level_of = [](int x, int y) { return static_cast<std::uint8_t>(x + 7 * y); };
    auto file = std::make_unique<ConversionFileBuffer>(kHeader);
    for (const int direction : {kRows, kColumns}) {
        const Band<std::uint8_t> band(direction, kBlockSize, kBlockSize, 2 * kBlockSize, 1,
                                      level_of);
        // 65536 + 18 must act as 18, and 256 turns level 0 into -65536, stored as 0. With the
        // 32-bit limits the full product can overflow 32 bits, yet its low half is well defined:
        // the largest value acts as -1 and turns level 0 into 256.
        for (const std::int32_t modifier :
             {18, 0, 1, -1, 255, 256, 3641, 65535, 65536 + 18,
              std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
            file->ConvertLevels(band.block, modifier);
            EXPECT_EQ(FirstDifference(file->Bytes(), WindowFileOfLevels(level_of, modifier)),
                      "same")
                << "modifier " << modifier << (direction == kRows ? ", rows" : ", columns");
        }
    }
}

// Random cells in blocks cut short at the map's edge, one buffer reused for all of them: every
// record is rewritten each time, and the cells beyond the edge read 0 as in the window's store.
TEST(BlockRecordsTest, RandomPartialBlocksGiveTheWindowsBytes) {
    std::mt19937 random(20240611);
    auto file = std::make_unique<ConversionFileBuffer>(kHeader);
    for (int round = 0; round < 40; ++round) {
        const int direction = round % 2;
        // Rounds 0 to 3 use whole blocks, rounds 4 to 7 draw the number of lines at random and
        // later rounds draw both counts, each from 1 to 256.
        const int lines = round < 4 ? kBlockSize : 1 + static_cast<int>(random() % kBlockSize);
        const int cells = round < 8 ? kBlockSize : 1 + static_cast<int>(random() % kBlockSize);
        const int length = cells + static_cast<int>(random() % 300);
        // Keeps offset + cells within length; when length equals cells the remainder is taken by 1
        // and the offset is 0.
        const int offset = static_cast<int>(random() % (length - cells + 1));
        std::vector<std::uint16_t> values(kCellCount);
        for (auto& value : values)
            value = static_cast<std::uint16_t>(random());
        const auto present = [&](int x, int y) {
            return direction == kRows ? (y < lines && x < cells) : (x < lines && y < cells);
        };
        const auto value_of = [&](int x, int y) -> std::uint16_t {
            return present(x, y) ? values[CellIndex(x, y)] : 0;
        };
        const auto level_of = [&](int x, int y) {
            return static_cast<std::uint8_t>(value_of(x, y));
        };
        const auto base = static_cast<std::int32_t>(random());
        const Band<std::uint16_t> samples(direction, lines, cells, length, offset, value_of);
        file->ConvertSamples(samples.block, base);
        EXPECT_EQ(FirstDifference(file->Bytes(), WindowFileOfSamples(value_of, base)), "same")
            << "round " << round << ": " << lines << " lines of " << cells << ", base " << base;
        // The levels go into the buffer that holds this round's samples, so a record that
        // ConvertLevels skipped would keep sample heights. The same random 32-bit number now
        // serves as the modifier.
        const Band<std::uint8_t> levels(direction, lines, cells, length, offset, level_of);
        file->ConvertLevels(levels.block, base);
        EXPECT_EQ(FirstDifference(file->Bytes(), WindowFileOfLevels(level_of, base)), "same")
            << "round " << round << ": " << lines << " lines of " << cells << ", modifier " << base;
    }
}

// The words of cell (x, y): 0, upper, lower.
std::vector<std::uint16_t> RecordOf(std::span<const std::byte> file, int x, int y) {
    // Cell (1, 0) starts at byte 18 + 6 = 24 and cell (255, 255) at 18 + 6 * 65535 = 393228, the
    // last six bytes of the file.
    const std::byte* record = file.data() + kHeaderBytes + kRecordBytes * CellIndex(x, y);
    return {GetWord(record), GetWord(record + 2), GetWord(record + 4)};
}

TEST(BlockRecordsTest, RecordsHoldTheRuleWorkedOutByHand) {
    // Base -8192 is 0xE000; each quotient step adds 8. One line of six samples: in rows they are
    // cells (0..5, 0), in columns cells (0, 0..5); every other cell reads 0.
    const std::uint16_t line[] = {0, 32, 33, 96, 65504, 65535};
    const std::uint16_t uppers[] = {0xE000, 0xE000, 0xE008, 0xE010, 0x0000, 0x0000};
    const std::uint16_t lowers[] = {0xDFE0, 0xDFE0, 0xDFE8, 0xDFF0, 0xFFE0, 0xFFE0};
    auto file = std::make_unique<ConversionFileBuffer>(kHeader);
    for (const bool columns : {false, true}) {
        file->ConvertSamples({line, 6, 1, 6, columns ? CellOrder::Columns : CellOrder::Rows},
                             -8192);
        for (int k = 0; k < 6; ++k) {
            const auto expected = std::vector<std::uint16_t>{0, uppers[k], lowers[k]};
            EXPECT_EQ(RecordOf(file->Bytes(), columns ? 0 : k, columns ? k : 0), expected)
                << "sample " << line[k] << (columns ? " in columns" : " in rows");
        }
        EXPECT_EQ(RecordOf(file->Bytes(), columns ? 1 : 0, columns ? 0 : 1),
                  (std::vector<std::uint16_t>{0, 0xE000, 0xDFE0}));
        EXPECT_EQ(RecordOf(file->Bytes(), 255, 255),
                  (std::vector<std::uint16_t>{0, 0xE000, 0xDFE0}));
    }
    // The header as given, low byte first: 5910 is 0x1716.
    EXPECT_EQ(file->Bytes()[0], std::byte{0x16});
    EXPECT_EQ(file->Bytes()[1], std::byte{0x17});
    EXPECT_EQ(file->Bytes()[2], std::byte{128});

    // Levels: (level - 256) * 18, so level 0 gives -4608 and level 255 gives -18.
    const std::uint8_t levels[] = {255, 0, 128};
    file->ConvertLevels({levels, 3, 1, 3, CellOrder::Rows}, 18);
    EXPECT_EQ(RecordOf(file->Bytes(), 0, 0), (std::vector<std::uint16_t>{0, 0xFFEE, 0xFFCE}));
    EXPECT_EQ(RecordOf(file->Bytes(), 1, 0), (std::vector<std::uint16_t>{0, 0xEE00, 0xEDE0}));
    EXPECT_EQ(RecordOf(file->Bytes(), 2, 0), (std::vector<std::uint16_t>{0, 0xF700, 0xF6E0}));
    EXPECT_EQ(RecordOf(file->Bytes(), 3, 7), (std::vector<std::uint16_t>{0, 0xEE00, 0xEDE0}));
    // A line's cells lie along it: the third line's sixth cell is (2, 5) in columns, (5, 2) in
    // rows.
    std::vector<std::uint16_t> band(3 * 6, 0);
    band[2 * 6 + 5] = 640;  // quotient 10
    for (const bool columns : {false, true}) {
        file->ConvertSamples({band.data(), 6, 3, 6, columns ? CellOrder::Columns : CellOrder::Rows},
                             0);
        EXPECT_EQ(RecordOf(file->Bytes(), columns ? 2 : 5, columns ? 5 : 2),
                  (std::vector<std::uint16_t>{0, 80, 48}));
        EXPECT_EQ(RecordOf(file->Bytes(), columns ? 5 : 2, columns ? 2 : 5),
                  (std::vector<std::uint16_t>{0, 0, 0xFFE0}));
    }
}

TEST(BlockRecordsTest, WriteFileReplacesThePathWholeAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir / "0_0.conv";
    testing::WriteWholeFile(path, "old");
    const std::uint16_t sample = 640;
    auto file = std::make_unique<ConversionFileBuffer>(kHeader);
    file->ConvertSamples({&sample, 1, 1, 1, CellOrder::Rows}, 0);
    ASSERT_EQ(MessageOf([&] { file->WriteFile(path); }), "no error");
    const std::string written = ReadWholeFile(path);
    ASSERT_EQ(written.size(), kConversionFileSize);
    EXPECT_EQ(std::memcmp(written.data(), file->Bytes().data(), kConversionFileSize), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"0_0.conv"});

    EXPECT_EQ(MessageOf([&] { file->WriteFile(dir / "missing/0_0.conv"); }),
              messages::kInvalidFilename);
}

}  // namespace
}  // namespace heightconv
