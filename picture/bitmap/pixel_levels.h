#pragma once

#include <cstdint>

#include "core/height_store.h"
#include "picture/bitmap/pixel_buffer.h"

// Reading a bitmap's pixels: their colours, and the grey levels "Parse image" takes of them.
namespace heightconv {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// (R + G + B) / 3 rounded; the sum is never halfway, so (S + 1) div 3.
constexpr std::uint8_t GrayLevel(Rgb c) {
    return static_cast<std::uint8_t>((c.r + c.g + c.b + 1) / 3);
}

// Colour of pixel (x, y); black outside the pixels.
Rgb ColorAt(const PixelView& pixels, int x, int y);

// "Parse image": the level of each of the 256 x 256 pixels from (left, top) on, into cell
// [x - left][y - top]; 0 for cells beyond the pixels.
void SampleLevels(const PixelView& pixels, int left, int top, LevelGrid& levels);

}  // namespace heightconv
