#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QRectF>

// The bitmaps records carry, as both formats embed them.
namespace heightconv::metafile {

// A DIB given as its info header (with colour table or masks) and its bits, or a packed DIB with
// both in one block. A bitmap the reader refuses gives a null image: the record draws nothing.
QImage DecodeDibOrNull(QByteArrayView info, QByteArrayView bits);
QImage DecodePackedDibOrNull(QByteArrayView dib);

// StretchDIBits and SetDIBitsToDevice count the source rectangle's rows from the bottom of a
// bottom-up DIB; this turns `source` into rows of the decoded, top-down `dib` whose info header
// starts `info`.
QRectF SourceRowsTopDown(QByteArrayView info, const QImage& dib, const QRectF& source);

}  // namespace heightconv::metafile
