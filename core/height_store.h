#pragma once

#include <array>
#include <cstdint>

namespace heightconv {

inline constexpr int kBlockSize = 256;
inline constexpr int kCellCount = kBlockSize * kBlockSize;
inline constexpr int kHeaderWordCount = 9;

using LevelGrid = std::array<std::array<std::uint8_t, kBlockSize>, kBlockSize>;  // [x][y]
// [x][y]: a raw file lists its samples column by column, so its k-th is [k / 256][k % 256].
using SampleGrid = std::array<std::array<std::uint16_t, kBlockSize>, kBlockSize>;
using HeaderBlock = std::array<std::uint16_t, kHeaderWordCount>;
using HeightPlane = std::array<std::int16_t, kCellCount>;  // by cell index y * 256 + x

// The whole working state of one block's conversion. Everything starts at zero.
struct HeightStore {
    LevelGrid Heightmap{};
    SampleGrid RawSamples{};
    HeaderBlock HeaderWords{};
    HeightPlane UpperHeights{};
    HeightPlane LowerHeights{};
};

constexpr int CellIndex(int x, int y) {
    return y * kBlockSize + x;
}

}  // namespace heightconv
