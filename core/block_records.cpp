#include "core/block_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/conversion_rules.h"
#include "core/file_io.h"
#include "core/little_endian.h"

namespace heightconv {
namespace {

// Lines of a column band converted together: their upper heights (8 KiB) stay in the first-level
// cache while they are laid out row by row.
constexpr int kColumnTile = 16;
constexpr int kWordBits = 16;

using Upper = std::uint16_t;
using UpperRow = std::array<Upper, kBlockSize>;

// Four 16-bit words side by side in one 64-bit word: the arithmetic below works on each lane
// apart, with no carry crossing lanes, at any optimisation level and on any host (lanes are
// filled and emptied with memcpy, in memory order).
using Lanes = std::uint64_t;
constexpr Lanes kLaneCount = 4;
constexpr Lanes Each(unsigned value) {
    return Lanes{value} * 0x0001'0001'0001'0001u;
}
constexpr Lanes kTopBits = Each(0x8000);
// The bits of lane k, the word at memory offset k on a little-endian host.
constexpr Lanes Lane(int k) {
    return Lanes{0xFFFF} << (k * kWordBits);
}

// a + b in each lane, wrapping to 16 bits.
constexpr Lanes LaneSum(Lanes a, Lanes b) {
    return ((a & ~kTopBits) + (b & ~kTopBits)) ^ ((a ^ b) & kTopBits);
}

// a - b in each lane, wrapping to 16 bits.
constexpr Lanes LaneDifference(Lanes a, Lanes b) {
    return ((a | kTopBits) - (b & ~kTopBits)) ^ ((a ^ ~b) & kTopBits);
}

static_assert(LaneSum(0xFFFF'0001'8000'7FFFu, Each(1)) == 0x0000'0002'8001'8000u);
static_assert(LaneDifference(0x0000'0020'8000'FFFFu, Each(32)) == 0xFFE0'0000'7FE0'FFDFu);

// The raw rule of one sample; the lanes below do the same four at a time.
Upper RawUpper(std::uint16_t sample, Upper base) {
    return static_cast<Upper>(base + kRawHeightStep * RawQuotientOfSample(sample));
}

// RawQuotientOfSample four lanes at a time. No table, no branch.
void RawUppers(const std::uint16_t* samples, int count, Upper base, Upper* out) {
    const Lanes bases = Each(base);
    int i = 0;
    for (; i + static_cast<int>(kLaneCount) <= count; i += kLaneCount) {
        Lanes s;
        std::memcpy(&s, samples + i, sizeof s);
        const Lanes quotient = s >> kRawSampleShift & Each(0xFFFFu >> kRawSampleShift);
        const Lanes round_up =
            ((s & Each(kRawRemainderMask)) + Each(kRawHalfDivisorLess1) + (quotient & Each(1))) >>
                kRawSampleShift &
            Each(1);
        // At most 1024 * 8 in a lane before the base is added.
        const Lanes upper = LaneSum(bases, (quotient + round_up) * kRawHeightStep);
        std::memcpy(out + i, &upper, sizeof upper);
    }
    for (; i < count; ++i)
        out[i] = RawUpper(samples[i], base);
}

// Lays out `count` records (a multiple of 4) of 0, upper, upper - 32 from `uppers`.
void PutRecords(const Upper* uppers, int count, std::byte* out) {
    if constexpr (std::endian::native == std::endian::little) {
        // Four records are twelve words: three 64-bit stores from the lanes of four uppers.
        for (int i = 0; i < count; i += kLaneCount, out += kLaneCount * kRecordBytes) {
            Lanes u;
            std::memcpy(&u, uppers + i, sizeof u);
            const Lanes l = LaneDifference(u, Each(kLowerHeightOffset));
            // 0, u0, l0, 0
            const Lanes first = (u << kWordBits & Lane(1)) | (l << 2 * kWordBits & Lane(2));
            // u1, l1, 0, u2
            const Lanes second =
                (u >> kWordBits & Lane(0)) | (l & Lane(1)) | (u << kWordBits & Lane(3));
            // l2, 0, u3, l3
            const Lanes third =
                (l >> 2 * kWordBits & Lane(0)) | (u >> kWordBits & Lane(2)) | (l & Lane(3));
            // Three stores of their own: one copy of all three would pass through the stack.
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + sizeof first, &second, sizeof second);
            std::memcpy(out + 2 * sizeof first, &third, sizeof third);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            out = PutWord(out, 0);
            out = PutWord(out, uppers[i]);
            out = PutWord(out, static_cast<Upper>(uppers[i] - kLowerHeightOffset));
        }
    }
}

// Every record of the block from its cells: `line_uppers(line, count, out)` gives the upper
// heights of the first `count` cells of a line, and cells beyond the block's lines or cells read
// as 0, whose upper height is `zero_upper`.
template <class Cell, class LineUppers>
void FillRecords(const BandBlock<Cell>& block, Upper zero_upper, LineUppers line_uppers,
                 std::byte* records) {
    const int lines = std::clamp(block.lines, 0, kBlockSize);
    const int cells = std::clamp(block.cellsPerLine, 0, kBlockSize);
    // The upper heights of line `line` into `out`, padded to a whole line.
    const auto line_into = [&](int line, Upper* out) {
        if (line < lines) {
            line_uppers(block.first + line * block.lineStride, cells, out);
            std::fill(out + cells, out + kBlockSize, zero_upper);
        } else {
            std::fill(out, out + kBlockSize, zero_upper);
        }
    };
    constexpr std::size_t kRowBytes = kBlockSize * kRecordBytes;
    if (block.order == CellOrder::Rows) {
        // A line is a row of the file: straight through.
        alignas(64) UpperRow row;
        for (int y = 0; y < kBlockSize; ++y) {
            line_into(y, row.data());
            PutRecords(row.data(), kBlockSize, records + y * kRowBytes);
        }
        return;
    }
    // A line is a column of the file: a few columns at a time, then laid out row by row.
    alignas(64) std::array<UpperRow, kColumnTile> tile;  // [x - x0][y]
    for (int x0 = 0; x0 < kBlockSize; x0 += kColumnTile) {
        for (int dx = 0; dx < kColumnTile; ++dx)
            line_into(x0 + dx, tile[dx].data());
        for (int y = 0; y < kBlockSize; ++y) {
            Upper row[kColumnTile];
            for (int dx = 0; dx < kColumnTile; ++dx)
                row[dx] = tile[dx][y];
            PutRecords(row, kColumnTile, records + y * kRowBytes + x0 * kRecordBytes);
        }
    }
}

}  // namespace

ConversionFileBuffer::ConversionFileBuffer(const HeaderBlock& header)
    : bytes_(new std::byte[kConversionFileSize]) {
    // Left uninitialised: the header is written here and every record by each conversion.
    std::byte* out = bytes_.get();
    for (const std::uint16_t word : header)
        out = PutWord(out, word);
}

void ConversionFileBuffer::ConvertSamples(const BandBlock<std::uint16_t>& block,
                                          std::int32_t raw_base) {
    const auto base = static_cast<Upper>(raw_base);
    FillRecords(
        block, base,
        [base](const std::uint16_t* line, int count, Upper* out) {
            RawUppers(line, count, base, out);
        },
        bytes_.get() + kHeaderBytes);
}

void ConversionFileBuffer::ConvertLevels(const BandBlock<std::uint8_t>& block,
                                         std::int32_t height_modifier) {
    // Only the low 16 bits of the product survive, so the low 16 bits of each factor suffice.
    const auto modifier = static_cast<std::uint16_t>(height_modifier);
    std::array<Upper, kPictureLevelCount> upper_of_level;
    for (unsigned level = 0; level < kPictureLevelCount; ++level)
        upper_of_level[level] = static_cast<Upper>((level + kPictureLevelBias) * modifier);
    FillRecords(
        block, upper_of_level[0],
        [&upper_of_level](const std::uint8_t* line, int count, Upper* out) {
            for (int i = 0; i < count; ++i)
                out[i] = upper_of_level[line[i]];
        },
        bytes_.get() + kHeaderBytes);
}

void ConversionFileBuffer::WriteFile(const std::string& path) const {
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(Bytes(), kWordBytes);
    file.Close();
}

}  // namespace heightconv
