#pragma once

#include <array>
#include <cstdint>

namespace heightconv {

inline constexpr int kBlockSize = 256;
inline constexpr int kCellCount = kBlockSize * kBlockSize;
inline constexpr int kHeaderWordCount = 9;

using LevelGrid = std::array<std::array<std::uint8_t, kBlockSize>, kBlockSize>;    // [x][y]
using SampleGrid = std::array<std::array<std::uint16_t, kBlockSize>, kBlockSize>;  // [row][column]
using HeaderBlock = std::array<std::uint16_t, kHeaderWordCount>;
using HeightPlane = std::array<std::int16_t, kCellCount>;  // by cell index y * 256 + x

// The program's whole working state. Everything starts at zero.
struct HeightStore {
    LevelGrid Heightmap{};
    SampleGrid RawSamples{};
    HeaderBlock HeaderWords{};
    HeightPlane UpperHeights{};
    HeightPlane LowerHeights{};
};

// The one store of the running program, zero until something writes it.
HeightStore& TheHeightStore();

constexpr int CellIndex(int x, int y) {
    return y * kBlockSize + x;
}

}  // namespace heightconv
