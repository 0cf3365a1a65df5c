// An enhanced metafile: its header record gives the picture's size, then records follow until
// EMR_EOF.

#include <cmath>
#include <utility>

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

// Reference-device pixels per millimetre: the device the header names, or else the screen.
QSizeF DevicePerMm(const EmfHeader& header) {
    const QSizeF& device = header.device;
    const QSizeF& millimetres = header.millimetres;
    const bool known_device = device.width() > 0 && device.height() > 0 &&
                              millimetres.width() > 0 && millimetres.height() > 0;
    return known_device ? QSizeF(device.width() / millimetres.width(),
                                 device.height() / millimetres.height())
                        : QSizeF(kPixelsPerInch / kMmPerInch, kPixelsPerInch / kMmPerInch);
}

// The picture the records are drawn into and the mapping of device pixels onto it.
struct CanvasSetup {
    QImage image;
    QTransform deviceToImage;
};

// Sized by the frame, or without one by the bounds; a null image when neither gives a size.
CanvasSetup SetUpCanvas(const EmfHeader& header, QSizeF device_per_mm) {
    const QRectF& frame = header.frame;
    const QRectF& bounds = header.bounds;
    if (frame.width() > 0 && frame.height() > 0) {
        QImage image = MakeCanvasImage(frame.width() * kPixelsPerInch / kHundredthsOfMmPerInch,
                                       frame.height() * kPixelsPerInch / kHundredthsOfMmPerInch);
        if (image.isNull())
            return {};
        const double dx = device_per_mm.width() / kHundredthsPerMm;
        const double dy = device_per_mm.height() / kHundredthsPerMm;
        const QTransform device_to_image =
            QTransform::fromTranslate(-frame.left() * dx, -frame.top() * dy) *
            QTransform::fromScale(image.width() / (frame.width() * dx),
                                  image.height() / (frame.height() * dy));
        return {std::move(image), device_to_image};
    }
    if (bounds.width() >= 0 && bounds.height() >= 0) {
        // Bounds are inclusive at both ends.
        QImage image = MakeCanvasImage(bounds.width() + 1, bounds.height() + 1);
        if (image.isNull())
            return {};
        return {std::move(image), QTransform::fromTranslate(-bounds.left(), -bounds.top())};
    }
    return {};
}

// Plays the records that follow the header, up to EMR_EOF or the end the header gives (Bytes).
void PlayRecords(const RecordCursor& file, const EmfHeader& header, Canvas& canvas) {
    const qint64 total = header.totalBytes;
    EmfPlayer player(canvas);
    for (qint64 at = header.headerBytes; at + kEmfRecordHeaderBytes <= total;) {
        RecordCursor record_header = file.At(at);
        const std::uint32_t type = record_header.U32();
        const qint64 size = record_header.U32();
        if (size < kEmfRecordHeaderBytes || size % kRecordAlignment != 0 || size > total - at)
            throw Error(messages::kMetafileNotValid);
        if (type == EMR_EOF)
            break;
        const QByteArrayView record = file.At(at).Bytes(size);
        canvas.PlayRecord([&] { player.Play(type, RecordCursor(record, kEmfRecordHeaderBytes)); });
        at += size;
    }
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
    file.Need(header.totalBytes);

    const QSizeF device_per_mm = DevicePerMm(header);
    CanvasSetup setup = SetUpCanvas(header, device_per_mm);
    if (setup.image.isNull())
        return setup.image;
    {
        // The canvas's painter must end before the image is handed on.
        Canvas canvas(setup.image, setup.deviceToImage, device_per_mm, false, header.handles);
        PlayRecords(file, header, canvas);
    }
    return setup.image;
}

}  // namespace heightconv::metafile
