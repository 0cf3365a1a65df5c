#include "conversion_rules.h"

#include <array>

#include "integer_text.h"

namespace heightconv {
namespace {

// Heights wrap to 16 bits by design; unsigned arithmetic keeps that free of overflow.
constexpr std::int16_t Wrap16(std::uint32_t bits) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}

constexpr std::uint32_t kLowerOffset = 32;

// Raw sample / 64 rounded to nearest, ties to even.
constexpr std::uint32_t RoundedQuotient(std::uint32_t sample) {
    const std::uint32_t q = (sample + 32) / 64;
    return sample % 128 == 32 ? q - 1 : q;
}

}  // namespace

HeaderBlock BuildHeader(std::string_view firstByteText, std::string_view secondByteText) {
    const auto second = static_cast<std::uint32_t>(ReadIntegerField(secondByteText));
    const auto first = static_cast<std::uint32_t>(ReadIntegerField(firstByteText));
    const auto word0 = static_cast<std::uint16_t>(((second & 0xFFu) << 8) + first);
    return {word0, 128, 16, 0, 0, 0, 1, 0, 1};
}

void ConvertHeightmap(HeightStore& store, std::int32_t heightModifier) {
    const auto m = static_cast<std::uint32_t>(heightModifier);
    std::array<std::uint32_t, 256> product{};
    for (std::uint32_t g = 0; g < 256; ++g) product[g] = (g - 256u) * m;

    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const std::uint32_t h = product[store.Heightmap[x][y]];
            const int i = CellIndex(x, y);
            store.UpperHeights[i] = Wrap16(h);
            store.LowerHeights[i] = Wrap16(h - kLowerOffset);
        }
    }
}

void ConvertRawSamples(HeightStore& store, std::int32_t rawBase) {
    const auto base = static_cast<std::uint32_t>(rawBase);
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const std::uint32_t h = base + 8u * RoundedQuotient(store.RawSamples[x][y]);
            const int i = CellIndex(x, y);
            store.UpperHeights[i] = Wrap16(h);
            store.LowerHeights[i] = Wrap16(h - kLowerOffset);
        }
    }
}

}  // namespace heightconv
