#include "picture/icon_reader.h"

#include <QBuffer>
#include <QImageReader>

#include "core/error.h"
#include "core/messages.h"
#include "picture/picture_bytes.h"
#include "picture/picture_limits.h"

namespace heightconv {
namespace {

constexpr qint64 kIconDirBytes = 6;
constexpr qint64 kIconEntryBytes = 16;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

std::uint32_t BigEndian32(const LittleEndian& in, qint64 at) {
    return static_cast<std::uint32_t>(in.U8(at)) << 24 | in.U8(at + 1) << 16 | in.U8(at + 2) << 8 |
           in.U8(at + 3);
}

void CheckIconSize(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0)
        throw Error(messages::kIconNotValid);
    // Each side first, so that the product cannot overflow.
    if (width > kMaxIconPixels || height > kMaxIconPixels || width * height > kMaxIconPixels) {
        throw Error(messages::kIconTooLarge);
    }
}

// Checks the first image of an icon and returns an icon file holding only that image, with a
// directory entry that agrees with the image's own header, for Qt's reader to decode.
QByteArray FirstIconImage(QByteArrayView file) {
    const LittleEndian in(file);
    in.Need(0, kIconDirBytes);
    if (in.U16(0) != 0 || in.U16(2) != 1)
        throw Error(messages::kIconNotValid);
    const unsigned count = in.U16(4);
    if (count == 0)
        throw Error(messages::kIconNotValid);
    in.Need(kIconDirBytes, count * kIconEntryBytes);
    const LittleEndian image(in.Slice(in.U32(kIconDirBytes + 12), in.U32(kIconDirBytes + 8)));

    unsigned width = 0;
    unsigned height = 0;
    unsigned bit_count = 32;
    if (image.size() >= 8 && image.bytes().first(8) == QByteArrayView(kPngSignature, 8)) {
        const qint64 png_width = BigEndian32(image, 16);
        const qint64 png_height = BigEndian32(image, 20);
        CheckIconSize(png_width, png_height);
    } else {
        image.Need(0, 40);
        const qint64 bmp_width = image.I32(4);
        const qint64 bmp_height = image.I32(8) / 2;  // colour rows, then as many mask rows
        bit_count = image.U16(14);
        const std::uint32_t colors_used = image.U32(32);
        if (image.U32(0) != 40 || image.U32(16) != 0 || colors_used > 256) {
            throw Error(messages::kIconNotValid);
        }
        if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 &&
            bit_count != 32) {
            throw Error(messages::kIconNotValid);
        }
        CheckIconSize(bmp_width, bmp_height);
        const qint64 colors = bit_count > 8 ? 0 : colors_used ? colors_used : 1 << bit_count;
        const qint64 color_stride = (bmp_width * bit_count + 31) / 32 * 4;
        const qint64 mask_stride = (bmp_width + 31) / 32 * 4;
        image.Need(0, 40 + colors * 4 + (color_stride + mask_stride) * bmp_height);
        width = bmp_width < 256 ? static_cast<unsigned>(bmp_width) : 0;
        height = bmp_height < 256 ? static_cast<unsigned>(bmp_height) : 0;
    }

    QByteArray single(kIconDirBytes + kIconEntryBytes, '\0');
    const auto put = [&single](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            single[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(2, 1, 2);  // type: icon
    put(4, 1, 2);  // one image
    put(6, width, 1);
    put(7, height, 1);
    put(10, 1, 2);  // planes
    put(12, bit_count, 2);
    put(14, static_cast<std::uint32_t>(image.size()), 4);
    put(18, kIconDirBytes + kIconEntryBytes, 4);
    single.append(image.bytes().data(), image.size());
    return single;
}

}  // namespace

QImage DecodeIcon(QByteArrayView file) {
    QByteArray single = ReportingReadPastEnd([&] { return FirstIconImage(file); });
    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    reader.setAllocationLimit(static_cast<int>((kMaxIconPixels * 4 >> 20) + 1));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw Error(messages::kIconNotValid);
    return image;
}

}  // namespace heightconv
