#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

// The PNG pixels that maps are read and written in: a 16-bit grey sample, most significant byte
// first, as a PNG file stores every 16-bit value; 8-bit grey levels; and the 8-bit
// RGB that the reader asks libpng for from any other picture.
namespace heightconv::maps {

inline constexpr int kSampleBits = 16;
inline constexpr int kLevelBits = 8;
inline constexpr std::size_t kSampleBytes = 2;
inline constexpr std::size_t kRgbBytes = 3;

// Sample `x` of a row of 16-bit grey pixels.
inline std::uint16_t SampleAt(const png_byte* row, std::size_t x) {
    const png_byte* pixel = row + kSampleBytes * x;
    return static_cast<std::uint16_t>(pixel[0] << 8 | pixel[1]);
}

inline void PutSample(png_byte* row, std::size_t x, std::uint16_t sample) {
    png_byte* pixel = row + kSampleBytes * x;
    pixel[0] = static_cast<png_byte>(sample >> 8);
    pixel[1] = static_cast<png_byte>(sample & 0xFF);
}

}  // namespace heightconv::maps
