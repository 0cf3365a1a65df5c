#include "picture/metafile/metafile_dib.h"

#include "core/error.h"
#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/bmp_reader.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/image/bitmap_image.h"

namespace heightconv::metafile {
namespace {

template <typename Decode>
QImage NullOnError(Decode decode) {
    try {
        return decode();
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

QImage DecodeDibOrNull(QByteArrayView info, QByteArrayView bits) {
    return NullOnError([&] { return ImageOf(DecodeDib(BytesOf(info), BytesOf(bits))); });
}

QImage DecodePackedDibOrNull(QByteArrayView dib) {
    return NullOnError([&] { return ImageOf(DecodePackedDib(BytesOf(dib))); });
}

QRectF SourceRowsTopDown(QByteArrayView info, const QImage& dib, const QRectF& source) {
    // A core header's rows are always bottom-up; the others' are when their height is positive.
    const LittleEndian header(info);
    const bool bottom_up = header.U32(0) == kCoreHeader || header.I32(kInfoHeightAt) > 0;
    if (!bottom_up)
        return source;
    // For a 100-row DIB, y 10 with height 30 becomes 100 - 10 - 30 = 60, so image rows 60 to 89
    // are used.
    return QRectF(source.x(), dib.height() - source.y() - source.height(), source.width(),
                  source.height());
}

}  // namespace heightconv::metafile
