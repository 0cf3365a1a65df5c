#include "core/conversion_rules.h"

#include <algorithm>

#include "core/integer_text.h"

namespace heightconv {
namespace {

// Heights wrap to 16 bits by design; unsigned arithmetic keeps that free of overflow.
constexpr std::int16_t Wrap16(std::uint32_t bits) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}

constexpr std::uint32_t kLowerOffset = kLowerHeightOffset;
constexpr int kTile = 32;
constexpr int kByteBits = 8;
constexpr std::uint32_t kByteMask = 0xFF;

// Halves go to the even quotient: 0.5 to 0, 1.5 to 2; the largest sample to 1024.
static_assert(RawQuotientOfSample(32) == 0 && RawQuotientOfSample(33) == 1);
static_assert(RawQuotientOfSample(96) == 2 && RawQuotientOfSample(95) == 1);
static_assert(RawQuotientOfSample(65535) == kLargestRawQuotient);

// Sets both planes from the (unwrapped) upper height of every cell. The inputs are indexed
// [x][y] and the planes by y * 256 + x, so each tile is computed along the inputs' rows and
// then stored along the planes' rows; both passes run over contiguous memory. A plain loop
// takes about four times as long (BM_ConvertHeightmapPlainLoop beside BM_ConvertHeightmap).
template <class UpperHeightOf>
void FillPlanes(HeightStore& store, UpperHeightOf upper_height_of) {
    alignas(64) std::uint16_t tile[kTile][kTile];  // [x - x0][y - y0]
    for (int x0 = 0; x0 < kBlockSize; x0 += kTile) {
        for (int y0 = 0; y0 < kBlockSize; y0 += kTile) {
            for (int dx = 0; dx < kTile; ++dx) {
                for (int dy = 0; dy < kTile; ++dy) {
                    tile[dx][dy] = static_cast<std::uint16_t>(upper_height_of(x0 + dx, y0 + dy));
                }
            }
            for (int dy = 0; dy < kTile; ++dy) {
                const int row = CellIndex(x0, y0 + dy);
                for (int dx = 0; dx < kTile; ++dx) {
                    store.UpperHeights[row + dx] = Wrap16(tile[dx][dy]);
                    store.LowerHeights[row + dx] = Wrap16(tile[dx][dy] - kLowerOffset);
                }
            }
        }
    }
}

}  // namespace

HeaderBlock BuildHeader(std::string_view first_byte_text, std::string_view second_byte_text) {
    const auto second = static_cast<std::uint32_t>(ReadIntegerField(second_byte_text));
    const auto first = static_cast<std::uint32_t>(ReadIntegerField(first_byte_text));
    const auto word0 = static_cast<std::uint16_t>(((second & kByteMask) << kByteBits) + first);
    HeaderBlock header{word0};
    std::copy(kFixedHeaderWords.begin(), kFixedHeaderWords.end(), header.begin() + 1);
    return header;
}

HeaderBytes SplitHeaderWord(std::uint16_t word0) {
    return {static_cast<int>(word0 & kByteMask), word0 >> kByteBits};
}

bool HasUsualHeaderTail(const HeaderBlock& header) {
    return std::equal(header.begin() + 1, header.end(), kFixedHeaderWords.begin());
}

std::int16_t PictureRuleHeight(std::uint8_t level, std::int32_t height_modifier) {
    // Only the low 16 bits of the product survive, so the low 16 bits of each factor suffice.
    const auto factor = static_cast<std::uint16_t>(level + kPictureLevelBias);
    return Wrap16(static_cast<std::uint32_t>(factor) * static_cast<std::uint16_t>(height_modifier));
}

std::int16_t LowerHeightOf(std::int16_t upper_height) {
    return Wrap16(static_cast<std::uint16_t>(upper_height) - kLowerOffset);
}

void ConvertHeightmap(HeightStore& store, std::int32_t height_modifier) {
    FillPlanes(store, [&](int x, int y) {
        return static_cast<std::uint16_t>(
            PictureRuleHeight(store.Heightmap[x][y], height_modifier));
    });
}

void ConvertRawSamples(HeightStore& store, std::int32_t raw_base) {
    const auto base = static_cast<std::uint16_t>(raw_base);
    FillPlanes(store, [&](int x, int y) {
        return base + 8u * RawQuotientOfSample(store.RawSamples[x][y]);
    });
}

std::uint16_t RawSampleForQuotient(int quotient) {
    // 1024 * 64 needs 17 bits; 65,504 is the least sample that rounds (half to even) to 1024.
    constexpr std::uint16_t kLeastSampleOfLargest = 65504;
    if (quotient >= kLargestRawQuotient)
        return kLeastSampleOfLargest;
    return static_cast<std::uint16_t>(quotient * kRawSampleDivisor);
}

std::optional<int> RawQuotientOf(std::int16_t height, std::int32_t raw_base) {
    const auto offset = static_cast<std::uint16_t>(static_cast<std::uint16_t>(height) -
                                                   static_cast<std::uint32_t>(raw_base));
    if (offset % kRawHeightStep != 0 || offset > kLargestRawSpan)
        return std::nullopt;
    return offset / kRawHeightStep;
}

}  // namespace heightconv
