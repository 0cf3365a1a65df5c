#pragma once

#include <png.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/height_store.h"
#include "core/map_cells.h"
#include "picture/bitmap/pixel_buffer.h"

namespace heightconv::maps {

// A PNG file as the conversion sees it.
struct PngContent {
    // 16-bit grey (any alpha dropped): raw samples. Otherwise: picture levels.
    CellValues values = CellValues::Levels;
    // Picture levels: the top-left pixels (at most 256 x 256) as Rgb24 pixels; alpha dropped.
    PixelBuffer picture;
    // Raw samples by [x][y]; 0 beyond the picture.
    std::unique_ptr<SampleGrid> samples;
    // The whole picture's size, of which only the top-left block was read.
    int width = 0;
    int height = 0;
};

// Reads only what conversion needs. Throws Error for a missing, damaged, oversized or 16-bit
// colour file.
PngContent ReadPngFile(const std::string& path);

// Pixels of rows as PngRowReader gives them (`row_bytes` apart), `columns` x `row_count` of them
// from `first_column` on: samples [x][y] of 16-bit grey rows, 0 beyond; or RGB rows as Rgb24
// pixels.
void PlacePngSamples(const png_byte* rows, std::size_t row_bytes, int first_column, int columns,
                     int row_count, SampleGrid& samples);
PixelBuffer PngBlockPicture(const png_byte* rows, std::size_t row_bytes, int first_column,
                            int columns, int row_count);

// Samples [x][y] as the bytes of a 256 x 256 16-bit grey PNG, pixel (x, y) = samples[x][y].
std::vector<std::byte> EncodePngSamples(const SampleGrid& samples);

}  // namespace heightconv::maps
