#pragma once

#include <QImage>

#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/byte_source.h"

namespace heightconv {

// The format a bitmap of this layout decodes to: 1-bit stays 1-bit, 4- and 8-bit become
// Indexed8, 24-bit RGB888 and 16- and 32-bit RGB32, so a picture keeps its own depth in memory.
QImage::Format DecodedFormat(const DibLayout& layout);

// Fills every row of `image` from the uncompressed rows at the source's position.
void DecodeRows(ByteSource& source, const DibLayout& layout, const PixelMasks& masks,
                QImage& image);

// Decodes run-length rows into `image`, which must be cleared to index 0: the pixels the data
// skips or never reaches keep it. Data that ends early ends the picture, as if it said so.
void DecodeRuns(ByteSource& source, const DibLayout& layout, QImage& image);

}  // namespace heightconv
