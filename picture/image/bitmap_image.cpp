#include "picture/image/bitmap_image.h"

#include <QList>
#include <memory>
#include <new>

namespace heightconv {
namespace {

using SharedBits = std::shared_ptr<const std::uint8_t[]>;

QImage::Format ImageFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Mono:
            return QImage::Format_Mono;
        case PixelFormat::Indexed8:
            return QImage::Format_Indexed8;
        case PixelFormat::Rgb24:
            return QImage::Format_RGB888;
        case PixelFormat::Rgb32:
            break;
    }
    return QImage::Format_RGB32;
}

// Called when the last image over the pixels goes.
void ReleaseBits(void* bits) {
    delete static_cast<SharedBits*>(bits);
}

}  // namespace

QImage ImageOf(const PixelBuffer& pixels) {
    if (pixels.IsNull())
        return {};
    auto* kept = new SharedBits(pixels.SharedBits());
    QImage image(kept->get(), pixels.Width(), pixels.Height(), pixels.BytesPerLine(),
                 ImageFormat(pixels.Format()), ReleaseBits, kept);
    if (image.isNull()) {
        // Refused before it took the pixels over; the buffer's own checks make this unreachable.
        ReleaseBits(kept);
        throw std::bad_alloc();
    }
    const std::vector<Argb>& table = pixels.ColorTable();
    if (!table.empty())
        image.setColorTable(QList<QRgb>(table.begin(), table.end()));
    return image;
}

}  // namespace heightconv
