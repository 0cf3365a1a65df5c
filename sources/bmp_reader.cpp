#include "sources/bmp_reader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/error.h"
#include "sources/picture_bytes.h"
#include "sources/picture_decode.h"

namespace heightconv {
namespace {

constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kTooLarge[] = "Bitmap image is too large";

constexpr qint64 kFileHeaderBytes = 14;

// Info header sizes Qt's reader takes: OS/2 1.x core, Windows 3, OS/2 2.x, Windows 4 and 5.
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kOs2Header = 64;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// Where the parts of a DIB lie, counted from the start of its info header.
struct DibLayout {
    qint64 width = 0;
    qint64 height = 0;
    qint64 info_bytes = 0;   // info header, masks and colour table
    qint64 pixel_bytes = 0;  // what the header says the pixel data needs
    std::uint32_t header_size = 0;
    qint64 colors = 0;  // entries in the colour table
};

// Checks an info header at `at` and works out its layout. The caller turns ReadPastEnd into
// "Stream read error".
DibLayout ReadDibLayout(const LittleEndian& in, qint64 at) {
    const std::uint32_t header_size = in.U32(at);
    if (header_size != kCoreHeader && header_size != kInfoHeader && header_size != kOs2Header &&
        header_size != kV4Header && header_size != kV5Header) {
        throw Error(kNotValid);
    }
    in.Need(at, header_size);

    qint64 width = 0;
    qint64 height = 0;
    unsigned planes = 0;
    unsigned bit_count = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t size_image = 0;
    std::uint32_t colors_used = 0;
    if (header_size == kCoreHeader) {
        // Signed, as Qt reads them; a negative width is refused below.
        width = in.I16(at + 4);
        height = in.I16(at + 6);
        planes = in.U16(at + 8);
        bit_count = in.U16(at + 10);
    } else {
        width = in.I32(at + 4);
        height = in.I32(at + 8);
        planes = in.U16(at + 12);
        bit_count = in.U16(at + 14);
        compression = in.U32(at + 16);
        size_image = in.U32(at + 20);
        colors_used = in.U32(at + 32);
    }

    const bool top_down = height < 0;
    height = top_down ? -height : height;
    if (width < 0 || planes != 1)
        throw Error(kNotValid);

    bool known = false;
    switch (bit_count) {
        case 1:
        case 24:
            known = compression == kRgb;
            break;
        case 4:
            known = compression == kRgb || compression == kRle4;
            break;
        case 8:
            known = compression == kRgb || compression == kRle8;
            break;
        case 16:
        case 32:
            // For an OS/2 2.x header, 3 is Huffman coding, not bit fields.
            known = compression == kRgb || (compression == kBitFields && header_size != kOs2Header);
            break;
        default:
            break;
    }
    const bool rle = compression == kRle4 || compression == kRle8;
    if (!known || (rle && top_down))
        throw Error(kNotValid);
    if (width * height > kMaxPicturePixels)
        throw Error(kTooLarge);

    qint64 info_bytes = header_size;
    if (header_size == kInfoHeader && compression == kBitFields)
        info_bytes += 12;
    qint64 colors = 0;
    if (bit_count <= 8) {
        if (colors_used > 256)
            throw Error(kNotValid);
        colors = colors_used != 0 ? colors_used : qint64{1} << bit_count;
        info_bytes += colors * (header_size == kCoreHeader ? 3 : 4);
    }
    const qint64 stride = (width * bit_count + 31) / 32 * 4;
    return {.width = width,
            .height = height,
            .info_bytes = info_bytes,
            .pixel_bytes = rle ? qint64{size_image} : stride * height,
            .header_size = header_size,
            .colors = colors};
}

// Palette bitmaps keep their table, grown to every index the pixels can hold; the rest become
// plain RGB, alpha dropped but colour kept.
QImage Normalised(QImage image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8: {
            QList<QRgb> table = image.colorTable();
            const qsizetype full = image.depth() == 1 ? 2 : 256;
            while (table.size() < full)
                table.append(qRgb(0, 0, 0));
            for (QRgb& color : table)
                color |= 0xff000000u;
            image.setColorTable(table);
            return image;
        }
        case QImage::Format_RGB32:
            return image;
        default:
            return image.convertToFormat(QImage::Format_RGB32);
    }
}

// An OS/2 1.x bitmap may hold fewer colours than its depth allows, which only its pixel offset
// tells. Qt would read a full table, so it gets the same bitmap with a Windows header instead,
// which can say how many colours there are.
QByteArray WithWindowsHeader(const LittleEndian& in, qint64 colors, qint64 pixels_at) {
    QByteArray out;
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>(value >> (8 * i)));
    };
    const qint64 new_pixels_at = kFileHeaderBytes + kInfoHeader + 4 * colors;
    out.append("BM");
    put(static_cast<std::uint32_t>(new_pixels_at + in.size() - pixels_at), 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(new_pixels_at), 4);
    put(kInfoHeader, 4);
    put(static_cast<std::uint32_t>(in.I16(18)), 4);  // width and height, widened
    put(static_cast<std::uint32_t>(in.I16(20)), 4);
    put(in.U16(22), 2);
    put(in.U16(24), 2);
    put(kRgb, 4);
    for (int field = 0; field < 3; ++field)
        put(0, 4);  // image size and resolution
    put(static_cast<std::uint32_t>(colors), 4);
    put(0, 4);
    for (qint64 i = 0; i < colors; ++i) {
        out.append(in.Slice(kFileHeaderBytes + kCoreHeader + 3 * i, 3));
        out.append('\0');
    }
    out.append(in.bytes().sliced(pixels_at));
    return out;
}

QImage DecodeWithQt(QByteArrayView file, qint64 width, qint64 height) {
    QByteArray raw = QByteArray::fromRawData(file.data(), file.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(static_cast<int>((kMaxPicturePixels * 4 >> 20) + 1));
    QImage image;
    if (!reader.read(&image) || image.width() != width || image.height() != height) {
        throw Error(kNotValid);
    }
    return Normalised(std::move(image));
}

}  // namespace

QImage DecodeBitmapFile(QByteArrayView file) {
    const LittleEndian in(file);
    try {
        in.Need(0, kFileHeaderBytes);
        if (in.U8(0) != 'B' || in.U8(1) != 'M')
            throw Error(kNotValid);
        const DibLayout layout = ReadDibLayout(in, kFileHeaderBytes);
        const std::uint32_t offset = in.U32(10);
        const qint64 colors_at = kFileHeaderBytes + kCoreHeader;
        if (layout.header_size == kCoreHeader && offset >= colors_at + 3 &&
            offset < colors_at + 3 * layout.colors && offset <= in.size()) {
            return DecodeBitmapFile(WithWindowsHeader(in, (offset - colors_at) / 3, offset));
        }
        const qint64 colors_end = kFileHeaderBytes + layout.info_bytes;
        in.Need(0, colors_end);
        if (layout.width == 0 || layout.height == 0)
            return {};

        // Like Qt, take the pixel offset only when it points past the colour table.
        const qint64 pixels_at = offset <= std::uint32_t{std::numeric_limits<std::int32_t>::max()}
                                     ? std::max<qint64>(colors_end, offset)
                                     : colors_end;
        in.Need(pixels_at, layout.pixel_bytes);
        return DecodeWithQt(file, layout.width, layout.height);
    } catch (const ReadPastEnd&) {
        throw Error(kStreamReadError);
    }
}

QImage DecodeDib(QByteArrayView info, QByteArrayView bits) {
    const qint64 total = kFileHeaderBytes + info.size() + bits.size();
    if (total > kMaxPictureFileBytes)
        throw Error(kTooLarge);
    QByteArray file(kFileHeaderBytes, '\0');
    const auto put32 = [&file](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(total));
    put32(10, static_cast<std::uint32_t>(kFileHeaderBytes + info.size()));
    file.append(info.data(), info.size());
    file.append(bits.data(), bits.size());
    return DecodeBitmapFile(file);
}

QImage DecodePackedDib(QByteArrayView dib) {
    const LittleEndian in(dib);
    qint64 info_bytes = 0;
    try {
        info_bytes = ReadDibLayout(in, 0).info_bytes;
        in.Need(0, info_bytes);
    } catch (const ReadPastEnd&) {
        throw Error(kStreamReadError);
    }
    return DecodeDib(dib.first(info_bytes), dib.sliced(info_bytes));
}

}  // namespace heightconv
