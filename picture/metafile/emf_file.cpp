// An enhanced metafile: its header record gives the picture's size, then records follow until
// EMR_EOF.

#include <cmath>

#include "core/error.h"
#include "core/messages.h"
#include "picture/metafile/emf_player.h"

namespace heightconv::metafile {
namespace {

// The EMR_HEADER fields read here, up to and including Millimeters.
constexpr qint64 kHeaderBytes = 88;
// The frame is in hundredths of a millimetre.
constexpr double kHundredthsOfMmPerInch = 2540;
constexpr double kMmPerInch = 25.4;
constexpr double kHundredthsPerMm = 100;
constexpr qint64 kRecordAlignment = 4;

// EMR_HEADER: Type, Size, Bounds, Frame, RecordSignature, Version, Bytes, Records, Handles,
// Reserved, nDescription, offDescription, nPalEntries, Device, Millimeters.
struct EmfHeader {
    qint64 headerBytes;
    QRectF bounds;  // reference device pixels, inclusive
    QRectF frame;   // hundredths of a millimetre
    std::uint32_t signature;
    qint64 totalBytes;
    std::uint16_t handles;
    QSizeF device;       // pixels
    QSizeF millimetres;  // of the same device
};

EmfHeader ReadHeader(RecordCursor f) {
    EmfHeader header;
    f.Skip(4);  // Type
    header.headerBytes = f.U32();
    header.bounds = f.RectL();
    header.frame = f.RectL();
    header.signature = f.U32();
    f.Skip(4);  // Version
    header.totalBytes = f.U32();
    f.Skip(4);  // Records
    header.handles = f.U16();
    f.Skip(2 + 4 + 4 + 4);  // Reserved, nDescription, offDescription, nPalEntries
    header.device = f.SizeL();
    header.millimetres = f.SizeL();
    return header;
}

}  // namespace

QImage PlayEnhancedMetafile(QByteArrayView bytes) {
    const RecordCursor file(bytes);
    file.Need(kHeaderBytes);
    const EmfHeader header = ReadHeader(file);
    if (header.signature != ENHMETA_SIGNATURE || header.headerBytes < kHeaderBytes ||
        header.headerBytes % kRecordAlignment != 0 || header.totalBytes < header.headerBytes) {
        throw Error(messages::kMetafileNotValid);
    }
    const qint64 total = header.totalBytes;
    file.Need(total);

    const QSizeF& device = header.device;
    const QSizeF& millimetres = header.millimetres;
    const bool known_device = device.width() > 0 && device.height() > 0 &&
                              millimetres.width() > 0 && millimetres.height() > 0;
    const QSizeF device_per_mm =
        known_device
            ? QSizeF(device.width() / millimetres.width(), device.height() / millimetres.height())
            : QSizeF(kPixelsPerInch / kMmPerInch, kPixelsPerInch / kMmPerInch);

    const QRectF& frame = header.frame;
    const QRectF& bounds = header.bounds;
    QImage image;
    QTransform device_to_image;
    if (frame.width() > 0 && frame.height() > 0) {
        image = MakeCanvasImage(frame.width() * kPixelsPerInch / kHundredthsOfMmPerInch,
                                frame.height() * kPixelsPerInch / kHundredthsOfMmPerInch);
        if (image.isNull())
            return image;
        const double dx = device_per_mm.width() / kHundredthsPerMm;
        const double dy = device_per_mm.height() / kHundredthsPerMm;
        device_to_image = QTransform::fromTranslate(-frame.left() * dx, -frame.top() * dy) *
                          QTransform::fromScale(image.width() / (frame.width() * dx),
                                                image.height() / (frame.height() * dy));
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        // Bounds are inclusive at both ends.
        image = MakeCanvasImage(bounds.width() + 1, bounds.height() + 1);
        if (image.isNull())
            return image;
        device_to_image = QTransform::fromTranslate(-bounds.left(), -bounds.top());
    } else {
        return image;
    }

    {
        Canvas canvas(image, device_to_image, device_per_mm, false, header.handles);
        EmfPlayer player(canvas);
        for (qint64 at = header.headerBytes; at + kEmfRecordHeaderBytes <= total;) {
            RecordCursor record_header = file.At(at);
            const std::uint32_t type = record_header.U32();
            const qint64 size = record_header.U32();
            if (size < kEmfRecordHeaderBytes || size % kRecordAlignment != 0 || size > total - at) {
                throw Error(messages::kMetafileNotValid);
            }
            if (type == EMR_EOF)
                break;
            const QByteArrayView record = file.At(at).Bytes(size);
            canvas.PlayRecord(
                [&] { player.Play(type, RecordCursor(record, kEmfRecordHeaderBytes)); });
            at += size;
        }
    }
    return image;
}

}  // namespace heightconv::metafile
