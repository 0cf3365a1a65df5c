#pragma once

#include <QByteArrayView>
#include <QImage>

namespace heightconv {

// A whole .bmp file. Palette bitmaps come back as Format_Mono or Format_Indexed8 with a full
// colour table (indices past the file's own table read as black), all others as Format_RGB32
// with any alpha dropped. A bitmap 0 pixels wide or high comes back as a null image.
// Throws Error: "Bitmap image is not valid", "Bitmap image is too large" or "Stream read error".
QImage DecodeBitmapFile(QByteArrayView file);

// A device-independent bitmap as a metafile embeds it: the info header with its colour table or
// masks (`info`), and the pixel bits. Same results and errors as DecodeBitmapFile.
QImage DecodeDib(QByteArrayView info, QByteArrayView bits);

// A packed DIB: info header, colour table and bits in one block.
QImage DecodePackedDib(QByteArrayView dib);

}  // namespace heightconv
