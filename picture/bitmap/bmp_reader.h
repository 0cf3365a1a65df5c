#pragma once

#include "picture/bitmap/byte_source.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/bitmap/pixel_buffer.h"

namespace heightconv {

// A whole .bmp file. 1-bit bitmaps come back as Mono, 4- and 8-bit ones as Indexed8, each with
// a full colour table (indices past the file's own table read as black); 24-bit ones as Rgb24,
// 16- and 32-bit ones as Rgb32 with any alpha dropped (opaque). Pixels run-length data skips
// are palette index 0. A bitmap 0 pixels wide or high comes back as a null buffer. The pixels start
// where the file header's offset says, and the colour table holds what fits before them. Throws
// Error with messages::kBitmapNotValid, kBitmapTooLarge or kStreamReadError.
PixelBuffer DecodeBitmapFile(ByteSpan file);
// The same, reading the file as it goes, so that only the decoded pixels are held.
PixelBuffer DecodeBitmapFile(ByteSource& file);

// A device-independent bitmap as a metafile embeds it: the info header with its colour table or
// masks (`info`), and the pixel bits. Without a file header's offset, the bits start after the
// colour table the header claims, or after `info` when that is longer. Otherwise the same
// results and errors as DecodeBitmapFile, with the smaller size limit of pictures inside
// metafiles.
PixelBuffer DecodeDib(ByteSpan info, ByteSpan bits);

// A packed DIB: info header, colour table and bits in one block.
PixelBuffer DecodePackedDib(ByteSpan dib);

}  // namespace heightconv
