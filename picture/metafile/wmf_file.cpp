// A placeable Windows metafile: the placeable header gives the picture's size, the metafile
// header follows, then records until META_EOF.

#include <cmath>

#include "core/error.h"
#include "core/messages.h"
#include "picture/metafile/wmf_player.h"

namespace heightconv::metafile {
namespace {

// META_PLACEABLE: Key, HWmf, BoundingBox, Inch, Reserved, Checksum.
constexpr qint64 kPlaceableBytes = 22;
// META_HEADER: Type, HeaderSize, Version, Size, NumberOfObjects, MaxRecord, NumberOfMembers.
constexpr qint64 kHeaderBytes = 18;
constexpr unsigned kHeaderWords = kHeaderBytes / 2;

struct WmfHeaders {
    QPointF topLeft;  // of the bounding box, in logical units
    QPointF bottomRight;
    unsigned unitsPerInch;
    unsigned type;
    unsigned headerWords;
    std::uint16_t objects;
};

WmfHeaders ReadHeaders(RecordCursor f) {
    WmfHeaders headers;
    f.Skip(4 + 2);  // Key, HWmf
    headers.topLeft = f.PointS();
    headers.bottomRight = f.PointS();
    headers.unitsPerInch = f.U16();
    f.Skip(4 + 2);  // Reserved, Checksum
    headers.type = f.U16();
    headers.headerWords = f.U16();
    f.Skip(2 + 4);  // Version, Size
    headers.objects = f.U16();
    return headers;
}

}  // namespace

QImage PlayPlaceableMetafile(QByteArrayView bytes) {
    const RecordCursor file(bytes);
    file.Need(kPlaceableBytes + kHeaderBytes);
    const WmfHeaders headers = ReadHeaders(file);
    const unsigned units_per_inch = headers.unitsPerInch;
    if (units_per_inch == 0 || (headers.type != MEMORYMETAFILE && headers.type != DISKMETAFILE) ||
        headers.headerWords != kHeaderWords) {
        throw Error(messages::kMetafileNotValid);
    }

    const QPointF& top_left = headers.topLeft;
    const QSizeF box(headers.bottomRight.x() - top_left.x(),
                     headers.bottomRight.y() - top_left.y());
    QImage image = MakeCanvasImage(std::abs(box.width()) * kPixelsPerInch / units_per_inch,
                                   std::abs(box.height()) * kPixelsPerInch / units_per_inch);
    if (image.isNull())
        return image;

    {
        Canvas canvas(image, QTransform(), QSizeF(1, 1), true, headers.objects);
        // The bounding box is the window until the file sets its own.
        canvas.Context().SetWindowOrg(top_left);
        canvas.Context().SetWindowExt(box);
        WmfPlayer player(canvas);
        // The loop is shaped like the enhanced one; sizes, alignment and faults differ.
        for (qint64 at = kPlaceableBytes + kHeaderBytes;
             at + kWmfRecordHeaderBytes <= bytes.size();) {
            RecordCursor record_header = file.At(at);
            const qint64 size = qint64{record_header.U32()} * 2;
            const std::uint16_t function = record_header.U16();
            if (size < kWmfRecordHeaderBytes)
                throw Error(messages::kMetafileNotValid);
            file.At(at).Need(size);
            if (function == META_EOF)
                break;
            const QByteArrayView record = file.At(at).Bytes(size);
            canvas.PlayRecord(
                [&] { player.Play(function, RecordCursor(record, kWmfRecordHeaderBytes)); });
            at += size;
        }
    }
    return image;
}

}  // namespace heightconv::metafile
