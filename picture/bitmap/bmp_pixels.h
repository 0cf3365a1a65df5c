#pragma once

#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/byte_source.h"
#include "picture/bitmap/pixel_buffer.h"

namespace heightconv {

// The format a bitmap of this layout decodes to: 1-bit stays 1-bit, 4- and 8-bit become
// Indexed8, 24-bit Rgb24 and 16- and 32-bit Rgb32, so a picture keeps its own depth in memory.
PixelFormat DecodedFormat(const DibLayout& layout);

// Fills every row of `pixels` from the uncompressed rows at the source's position.
void DecodeRows(ByteSource& source, const DibLayout& layout, const PixelMasks& masks,
                PixelBuffer& pixels);

// Decodes run-length rows into `pixels`, which must be cleared to index 0: the pixels the data
// skips or never reaches keep it. Data that ends early ends the picture, as if it said so.
void DecodeRuns(ByteSource& source, const DibLayout& layout, PixelBuffer& pixels);

}  // namespace heightconv
