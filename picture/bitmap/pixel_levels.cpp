#include "picture/bitmap/pixel_levels.h"

#include <algorithm>
#include <array>

namespace heightconv {
namespace {

Rgb FromArgb(Argb color) {
    return {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
            static_cast<std::uint8_t>(color)};
}

// Pixels x .. x + count - 1 of row y, which must lie inside the view; read straight from the
// row, so that sampling a whole block stays cheap.
void ReadRow(const PixelView& pixels, int x, int y, int count, Rgb* out) {
    const std::uint8_t* line = pixels.bits + y * pixels.bytesPerLine;
    // An index past the table reads as black.
    const auto from_table = [&pixels](unsigned index) {
        return index < pixels.colorTable.size() ? FromArgb(pixels.colorTable[index]) : Rgb{};
    };
    switch (pixels.format) {
        case PixelFormat::Rgb32: {
            const auto* words = reinterpret_cast<const Argb*>(line);
            for (int i = 0; i < count; ++i)
                out[i] = FromArgb(words[x + i]);
            break;
        }
        case PixelFormat::Rgb24:
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = line + 3 * (x + i);
                out[i] = {p[0], p[1], p[2]};
            }
            break;
        case PixelFormat::Indexed8:
            for (int i = 0; i < count; ++i)
                out[i] = from_table(line[x + i]);
            break;
        case PixelFormat::Mono:
            for (int i = 0; i < count; ++i) {
                const int at = x + i;
                out[i] = from_table(line[at >> 3] >> (7 - (at & 7)) & 1);
            }
            break;
    }
}

}  // namespace

Rgb ColorAt(const PixelView& pixels, int x, int y) {
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
        return {};
    Rgb color;
    ReadRow(pixels, x, y, 1, &color);
    return color;
}

void SampleLevels(const PixelView& pixels, int left, int top, LevelGrid& levels) {
    for (auto& column : levels)
        column.fill(0);
    // In 64 bits: a block past the last may start beyond what an int holds.
    const auto cells = [](int side, int from) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{side} - from, 0, kBlockSize));
    };
    const int width = left < 0 ? 0 : cells(pixels.width, left);
    const int height = top < 0 ? 0 : cells(pixels.height, top);
    std::array<Rgb, kBlockSize> row;
    for (int y = 0; y < height; ++y) {
        ReadRow(pixels, left, top + y, width, row.data());
        for (int x = 0; x < width; ++x)
            levels[x][y] = GrayLevel(row[x]);
    }
}

}  // namespace heightconv
