#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Pictures that the tests of the window and of the command line make alike, written as files by
// the tests' own writers (libpng, and bitmaps byte by byte), and picture files read back by the
// tests' own readers: no toolkit, and none of the code under test.
namespace heightconv::testing {

// A colour as one word, 0xAARRGGBB.
using Colour = std::uint32_t;

constexpr Colour ColourOf(int red, int green, int blue, int alpha = 255) {
    return static_cast<Colour>(alpha) << 24 | static_cast<Colour>(red) << 16 |
           static_cast<Colour>(green) << 8 | static_cast<Colour>(blue);
}
constexpr int RedOf(Colour c) {
    return static_cast<int>(c >> 16 & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int AlphaOf(Colour c) {
    return static_cast<int>(c >> 24);
}

// An opaque colour that differs from pixel to pixel, so that misplaced pixels show.
Colour MixedColour(int x, int y);

// A picture before it is written as a file.
struct TestPicture {
    enum class Pixels {
        Colour,    // 8-bit red, green, blue and alpha: Colour words
        Palette,   // indices into `palette`
        Grey,      // 8-bit levels
        Grey16,    // 16-bit samples
        Colour16,  // 16-bit red, green and blue, no alpha: Colour words whose channels are widened
    };
    int width = 0;
    int height = 0;
    Pixels pixels = Pixels::Colour;
    std::vector<std::uint32_t> values;  // row by row
    std::vector<Colour> palette;

    std::uint32_t At(int x, int y) const { return values[std::size_t(y) * width + x]; }
    // The part of the width x height rectangle at (x, y) that lies inside the picture.
    TestPicture Part(int x, int y, int part_width, int part_height) const;
};

// A picture whose pixel (x, y) is the given colour, its alpha kept.
TestPicture RgbPicture(int width, int height, const std::function<Colour(int x, int y)>& colour);
// Pixel (x, y) is palette entry index(x, y).
TestPicture PalettePicture(int width, int height, const std::vector<Colour>& palette,
                           const std::function<int(int x, int y)>& index);
TestPicture GreyPicture(int width, int height,
                        const std::function<std::uint8_t(int x, int y)>& level);
TestPicture Grey16Picture(int width, int height,
                          const std::function<std::uint16_t(int x, int y)>& sample);
// The same colours with 16 bits a channel (each 8-bit value v as v x 257), the alpha dropped.
TestPicture SixteenBitColour(const TestPicture& picture);

// The picture's file bytes: "PNG" (8-bit RGBA, 8-bit palette, 8- or 16-bit grey, 16-bit RGB),
// or "BMP" (24 bits a pixel for colour, alpha dropped; 8 with the palette), bottom-up with a
// 40-byte info header, as programs commonly write them.
std::string PictureBytes(const TestPicture& picture, const char* format);

// A picture file read back.
struct ReadPicture {
    std::string failure;  // "" when it was read
    // "grey 8", "grey 16", "RGB 8", "RGBA 8", "palette 8" ... for a PNG (its colour type and
    // bits a channel), "bitmap 8" for a bitmap of 8 bits a pixel.
    std::string format;
    int width = 0;
    int height = 0;
    std::vector<Colour> palette;
    std::map<std::string, std::string> text;  // a PNG's text chunks
    // Row by row: Colour words for colour pixels (alpha 255 where the file has none); indices,
    // levels or samples otherwise.
    std::vector<std::uint32_t> values;

    std::uint32_t At(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// A PNG file of 8 bits a channel or 16-bit grey, through libpng.
ReadPicture ReadBackPng(const std::string& path);
// An uncompressed bitmap file of 8 bits a pixel.
ReadPicture ReadBackBitmap(const std::string& path);

}  // namespace heightconv::testing
