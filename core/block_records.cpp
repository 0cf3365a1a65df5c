#include "core/block_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/conversion_rules.h"
#include "core/file_io.h"
#include "core/little_endian.h"

namespace heightconv {
namespace {

// Lines of a column band converted together: their upper heights (8 KiB) stay in the first-level
// cache while they are laid out row by row.
constexpr int kColumnTile = 16;
constexpr int kWordBits = 16;
constexpr std::size_t kCacheLineBytes = 64;
// How many lines ahead of the one being converted a row band is asked for.
constexpr int kPrefetchLines = 2;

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

#if defined(__SSE2__)
// Eight 16-bit words at a time in the host's vector unit, to the same rules as the lanes
// below (x86's words are little-endian, as the file's).
using Words8 = __m128i;
constexpr int kWords8 = 8;

Words8 LoadWords8(const void* from) {
    return _mm_loadu_si128(static_cast<const Words8*>(from));
}

void StoreWords8(void* to, Words8 words) {
    _mm_storeu_si128(static_cast<Words8*>(to), words);
}

Words8 EachWord(unsigned value) {
    return _mm_set1_epi16(static_cast<short>(value));
}

Words8 EachQuad(std::uint64_t value) {
    return _mm_set1_epi64x(static_cast<long long>(value));
}

// RawUpper of eight samples.
Words8 RawUppers8(Words8 samples, Words8 bases) {
    const Words8 quotient = _mm_srli_epi16(samples, kRawSampleShift);
    const Words8 round_up = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_and_si128(samples, EachWord(kRawRemainderMask)),
                                    EachWord(kRawHalfDivisorLess1)),
                      _mm_and_si128(quotient, EachWord(1))),
        kRawSampleShift);
    return _mm_add_epi16(bases, _mm_slli_epi16(_mm_add_epi16(quotient, round_up), 3));
}

// The eight records of eight upper heights: the three 64-bit words of PutRecords' lanes for
// each four, then in file order.
void PutEightRecords(Words8 u, std::byte* out) {
    const Words8 l = _mm_sub_epi16(u, EachWord(kLowerHeightOffset));
    const Words8 lane0 = EachQuad(Lane(0));
    const Words8 lane1 = EachQuad(Lane(1));
    const Words8 lane2 = EachQuad(Lane(2));
    const Words8 lane3 = EachQuad(Lane(3));
    const Words8 u_up = _mm_slli_epi64(u, kWordBits);
    const Words8 u_down = _mm_srli_epi64(u, kWordBits);
    // 0, u0, l0, 0
    const Words8 first = _mm_or_si128(_mm_and_si128(u_up, lane1),
                                      _mm_and_si128(_mm_slli_epi64(l, 2 * kWordBits), lane2));
    // u1, l1, 0, u2
    const Words8 second =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(u_down, lane0), _mm_and_si128(l, lane1)),
                     _mm_and_si128(u_up, lane3));
    // l2, 0, u3, l3
    const Words8 third =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi64(l, 2 * kWordBits), lane0),
                                  _mm_and_si128(u_down, lane2)),
                     _mm_and_si128(l, lane3));
    constexpr int kLowFromFirstHighFromSecond = 2;
    StoreWords8(out, _mm_unpacklo_epi64(first, second));
    StoreWords8(out + sizeof(Words8),
                _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(third), _mm_castsi128_pd(first),
                                                kLowFromFirstHighFromSecond)));
    StoreWords8(out + 2 * sizeof(Words8), _mm_unpackhi_epi64(second, third));
}

// A whole block of whole rows, sample to record with nothing in between.
void PutSampleRows(const BandBlock<std::uint16_t>& block, Upper base, std::byte* records) {
    const Words8 bases = EachWord(base);
    const auto ask_for_row = [&block](int y) {
        const auto* start = reinterpret_cast<const char*>(block.first + y * block.lineStride);
        for (std::size_t at = 0; at < kBlockSize * sizeof(std::uint16_t); at += kCacheLineBytes)
            __builtin_prefetch(start + at);
    };
    for (int y = 0; y < kPrefetchLines; ++y)
        ask_for_row(y);
    for (int y = 0; y < kBlockSize; ++y) {
        if (y + kPrefetchLines < kBlockSize)
            ask_for_row(y + kPrefetchLines);
        const std::uint16_t* row = block.first + y * block.lineStride;
        for (int x = 0; x < kBlockSize; x += kWords8, records += kWords8 * kRecordBytes)
            PutEightRecords(RawUppers8(LoadWords8(row + x), bases), records);
    }
}
#endif

// RawQuotientOfSample four lanes at a time. No table, no branch.
void RawUppers(const std::uint16_t* samples, int count, Upper base, Upper* out) {
    const Lanes bases = Each(base);
    int i = 0;
#if defined(__SSE2__)
    for (const Words8 base8 = EachWord(base); i + kWords8 <= count; i += kWords8)
        StoreWords8(out + i, RawUppers8(LoadWords8(samples + i), base8));
#endif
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
    int i = 0;
#if defined(__SSE2__)
    for (; i + kWords8 <= count; i += kWords8, out += kWords8 * kRecordBytes)
        PutEightRecords(LoadWords8(uppers + i), out);
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Four records are twelve words: three 64-bit stores from the lanes of four uppers.
        for (; i < count; i += kLaneCount, out += kLaneCount * kRecordBytes) {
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
        for (; i < count; ++i) {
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
#if defined(__SSE2__)
    if (block.order == CellOrder::Rows && block.lines >= kBlockSize &&
        block.cellsPerLine >= kBlockSize) {
        PutSampleRows(block, base, bytes_.get() + kHeaderBytes);
        return;
    }
#endif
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
