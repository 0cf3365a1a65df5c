#include "picture/icon_reader.h"

#include <QBuffer>
#include <QImageReader>

#include "core/error.h"
#include "core/messages.h"
#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/bitmap/picture_limits.h"

namespace heightconv {
namespace {

// The icon directory (ICONDIR): reserved 0, type, image count; then one entry per image
// (ICONDIRENTRY): width, height, colours, reserved, planes, bit count, size, offset.
constexpr qint64 kIconDirBytes = 6;
constexpr qint64 kDirTypeAt = 2;
constexpr qint64 kDirCountAt = 4;
constexpr std::uint16_t kIconType = 1;
constexpr qint64 kIconEntryBytes = 16;
constexpr qint64 kEntryWidthAt = kIconDirBytes + 0;
constexpr qint64 kEntryHeightAt = kIconDirBytes + 1;
constexpr qint64 kEntryPlanesAt = kIconDirBytes + 4;
constexpr qint64 kEntryBitCountAt = kIconDirBytes + 6;
constexpr qint64 kEntrySizeAt = kIconDirBytes + 8;
constexpr qint64 kEntryOffsetAt = kIconDirBytes + 12;
// A side of 256 or more is written as 0 in the entry's one byte.
constexpr unsigned kLargestEntrySide = 255;

// An image is a PNG file, or a DIB with a 40-byte info header whose height counts the colour
// rows and then as many rows of the 1-bit mask.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 kPngSignatureBytes = 8;
constexpr qint64 kPngWidthAt = 16;  // in the IHDR chunk, big-endian
constexpr qint64 kPngHeightAt = 20;
constexpr qint64 kMaskBitCount = 1;  // the DIB's mask rows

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
    if (in.U16(0) != 0 || in.U16(kDirTypeAt) != kIconType)
        throw Error(messages::kIconNotValid);
    const unsigned count = in.U16(kDirCountAt);
    if (count == 0)
        throw Error(messages::kIconNotValid);
    in.Need(kIconDirBytes, count * kIconEntryBytes);
    const LittleEndian image(in.Slice(in.U32(kEntryOffsetAt), in.U32(kEntrySizeAt)));

    unsigned width = 0;
    unsigned height = 0;
    unsigned bit_count = 32;
    if (image.Size() >= kPngSignatureBytes &&
        QByteArrayView(image.Bytes().first(kPngSignatureBytes)) ==
            QByteArrayView(kPngSignature, kPngSignatureBytes)) {
        const qint64 png_width = BigEndian32(image, kPngWidthAt);
        const qint64 png_height = BigEndian32(image, kPngHeightAt);
        CheckIconSize(png_width, png_height);
    } else {
        image.Need(0, kInfoHeader);
        const qint64 bmp_width = image.I32(kInfoWidthAt);
        const qint64 bmp_height = image.I32(kInfoHeightAt) / 2;  // colour rows, then mask rows
        bit_count = image.U16(kInfoBitCountAt);
        const std::uint32_t colors_used = image.U32(kInfoColorsUsedAt);
        if (image.U32(0) != kInfoHeader || image.U32(kInfoCompressionAt) != BI_RGB ||
            colors_used > kMaxColors) {
            throw Error(messages::kIconNotValid);
        }
        if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 &&
            bit_count != 32) {
            throw Error(messages::kIconNotValid);
        }
        CheckIconSize(bmp_width, bmp_height);
        qint64 colors = 0;
        if (bit_count <= kMaxIndexedBits)
            colors = colors_used != 0 ? colors_used : qint64{1} << bit_count;
        image.Need(0, kInfoHeader + colors * kRgbQuadBytes +
                          (DibStride(bmp_width, bit_count) + DibStride(bmp_width, kMaskBitCount)) *
                              bmp_height);
        width = bmp_width <= kLargestEntrySide ? static_cast<unsigned>(bmp_width) : 0;
        height = bmp_height <= kLargestEntrySide ? static_cast<unsigned>(bmp_height) : 0;
    }

    QByteArray single(kIconDirBytes + kIconEntryBytes, '\0');
    const auto put = [&single](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            single[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(kDirTypeAt, kIconType, 2);
    put(kDirCountAt, 1, 2);
    put(kEntryWidthAt, width, 1);
    put(kEntryHeightAt, height, 1);
    put(kEntryPlanesAt, 1, 2);
    put(kEntryBitCountAt, bit_count, 2);
    put(kEntrySizeAt, static_cast<std::uint32_t>(image.Size()), 4);
    put(kEntryOffsetAt, kIconDirBytes + kIconEntryBytes, 4);
    single.append(reinterpret_cast<const char*>(image.Bytes().data()), image.Size());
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
