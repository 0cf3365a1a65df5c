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
    QPointF top_left;  // of the bounding box, in logical units
    QPointF bottom_right;
    unsigned units_per_inch;
    unsigned type;
    unsigned header_words;
    std::uint16_t objects;
};

WmfHeaders ReadHeaders(RecordCursor f) {
    WmfHeaders headers;
    f.Skip(4 + 2);  // Key, HWmf
    headers.top_left = f.PointS();
    headers.bottom_right = f.PointS();
    headers.units_per_inch = f.U16();
    f.Skip(4 + 2);  // Reserved, Checksum
    headers.type = f.U16();
    headers.header_words = f.U16();
    f.Skip(2 + 4);  // Version, Size
    headers.objects = f.U16();
    return headers;
}

}  // namespace

QImage PlayPlaceableMetafile(QByteArrayView bytes) {
    const RecordCursor file(bytes);
    file.Need(kPlaceableBytes + kHeaderBytes);
    const WmfHeaders headers = ReadHeaders(file);
    const unsigned units_per_inch = headers.units_per_inch;
    if (units_per_inch == 0 || (headers.type != MEMORYMETAFILE && headers.type != DISKMETAFILE) ||
        headers.header_words != kHeaderWords) {
        throw Error(messages::kMetafileNotValid);
    }

    const QPointF& top_left = headers.top_left;
    const QSizeF box(headers.bottom_right.x() - top_left.x(),
                     headers.bottom_right.y() - top_left.y());
    QImage image = MakeCanvasImage(std::abs(box.width()) * kPixelsPerInch / units_per_inch,
                                   std::abs(box.height()) * kPixelsPerInch / units_per_inch);
    if (image.isNull())
        return image;

    {
        Canvas canvas(image, QTransform(), QSizeF(1, 1), true, headers.objects);
        // The bounding box is the window until the file sets its own.
        canvas.context().SetWindowOrg(top_left);
        canvas.context().SetWindowExt(box);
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
