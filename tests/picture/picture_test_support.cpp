/*
 * Assembles bitmaps, icons and metafiles in memory, mostly by appending fields to Bytes in file
 * order. A BmpLayout goes through MakeDib, whose result MakeBmp wraps in a file header and the two
 * stretch functions can embed in a metafile record. The metafile builders collect finished
 * records, and their Finish methods put headers with matching sizes and counts around them. Layout
 * values are written largely as given, without checking that they agree, which lets a test
 * describe a contradictory file.
 */
#include "picture_test_support.h"

#include <QBuffer>
#include <QFile>
#include <bit>
#include <cstdlib>
#include <utility>

#include "picture/metafile/metafile_records.h"

namespace heightconv::testing {

using namespace heightconv::metafile;

// Sends the float's bit pattern through U32, so the order is little-endian on any host: 1.0f is
// 0x3f800000 and becomes 00 00 80 3f.
Bytes& Bytes::F32(float v) {
    return U32(std::bit_cast<std::uint32_t>(v));
}

// Works on its own copy, so the caller's array stays as it was. The range must lie within the
// array, and size may be at most 4, since a 32-bit value cannot be shifted by 32. For example,
// value 0x1234 with size 2 writes 34 12.
QByteArray Patched(QByteArray bytes, int at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

BmpLayout PaletteLayout(int width, int height, int bits, std::vector<QRgb> palette,
                        std::vector<std::uint32_t> pixels) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    // The count has to be taken before the palette is moved from on the next line.
    layout.colorsUsed = static_cast<std::uint32_t>(palette.size());
    layout.palette = std::move(palette);
    layout.pixels = std::move(pixels);
    return layout;
}

// Leaves pixels empty, so such a layout must not reach PackRows, whose at() would throw. Any depth
// other than 4 is marked as RLE8.
BmpLayout RunLengthLayout(int width, int height, int bits, std::vector<QRgb> palette,
                          const QByteArray& data) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.compression = bits == 4 ? kBiRle4 : kBiRle8;
    layout.colorsUsed = static_cast<std::uint32_t>(palette.size());
    layout.palette = std::move(palette);
    layout.data = data;
    return layout;
}

QByteArray PackRows(const BmpLayout& layout) {
    const int rows = std::abs(layout.height);
    // Rows are rounded up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 units, so 12 bytes of which 3 are padding.
    const int stride = (layout.width * layout.bits + 31) / 32 * 4;
    // The zeros serve as padding and are also what the 1-bit and 4-bit cases below OR their pixels
    // into.
    QByteArray data(static_cast<qsizetype>(stride) * rows, '\0');
    for (int y = 0; y < rows; ++y) {
        // Bottom-up files store the last row first.
        const int stored = layout.height < 0 ? y : rows - 1 - y;
        auto* row = reinterpret_cast<unsigned char*>(data.data()) + stored * stride;
        for (int x = 0; x < layout.width; ++x) {
            // This throws when pixels has fewer than width * rows entries, even for a depth that
            // the switch does not write.
            const std::uint32_t v =
                layout.pixels.at(static_cast<std::size_t>(y * layout.width + x));
            switch (layout.bits) {
                case 1:
                    // The leftmost pixel is in the highest bit; in the 4-bit case it is likewise
                    // in the upper half of the byte.
                    row[x / 8] |= (v & 1) << (7 - x % 8);
                    break;
                case 4:
                    row[x / 2] |= (v & 15) << (x % 2 ? 0 : 4);
                    break;
                case 8:
                    row[x] = static_cast<unsigned char>(v);
                    break;
                case 16:
                    row[2 * x] = v & 0xff;
                    row[2 * x + 1] = v >> 8 & 0xff;
                    break;
                case 24:
                    row[3 * x] = v & 0xff;  // blue, green, red
                    row[3 * x + 1] = v >> 8 & 0xff;
                    row[3 * x + 2] = v >> 16 & 0xff;
                    break;
                case 32:
                    for (int i = 0; i < 4; ++i)
                        row[4 * x + i] = v >> (8 * i) & 0xff;
                    break;
                default:
                    break;
            }
        }
    }
    return data;
}

// The 12-byte header has 16-bit dimensions and no compression field. For other sizes the first 40
// bytes are the same and only what follows differs. Any size but 12 must be at least 40, because
// the unsigned subtractions below would wrap.
QByteArray MakeDib(const BmpLayout& layout) {
    Bytes out;
    if (layout.headerSize == 12) {
        out.U32(12).U16(layout.width).U16(layout.height).U16(layout.planes).U16(layout.bits);
    } else {
        // Needed only for the image size field, which is left at 0 for uncompressed pixels.
        const QByteArray pixels = layout.compression == kBiRgb || layout.compression == kBiBitFields
                                      ? QByteArray()
                                      : layout.data;
        out.U32(layout.headerSize)
            .I32(layout.width)
            .I32(layout.height)
            .U16(layout.planes)
            .U16(layout.bits)
            .U32(layout.compression)
            .U32(static_cast<std::uint32_t>(pixels.size()))
            .I32(2835)
            .I32(2835)
            .U32(layout.colorsUsed)
            .U32(0);
        if (layout.headerSize >= 108) {
            for (std::size_t i = 0; i < 4; ++i)
                out.U32(i < layout.masks.size() ? layout.masks[i] : 0);
            out.U32(0x73524742);  // sRGB
            // The 40 common bytes, four masks and the colour space tag make 60, so a 108-byte
            // header needs 48 more and a 124-byte one 64.
            out.Zeros(layout.headerSize - 40 - 20);
        } else if (layout.headerSize == 52 || layout.headerSize == 56) {
            // Three or four masks inside the header, as the 108-byte header starts.
            for (std::size_t i = 0; i < (layout.headerSize - 40) / 4; ++i)
                out.U32(i < layout.masks.size() ? layout.masks[i] : 0);
        } else {
            out.Zeros(layout.headerSize - 40);
            // Here the masks come after the header and are not counted in headerSize. All three
            // must be given, as at() throws for a missing one.
            if (layout.compression == kBiBitFields) {
                for (std::size_t i = 0; i < 3; ++i)
                    out.U32(layout.masks.at(i));
            }
        }
    }
    for (const QRgb color : layout.palette) {
        out.U8(qBlue(color)).U8(qGreen(color)).U8(qRed(color));
        // Colour table entries are three bytes after a 12-byte header and four after the others.
        if (layout.headerSize != 12)
            out.U8(0);
    }
    // Only the two run-length values take data; any other compression goes through PackRows and
    // needs pixels.
    out.Raw(layout.compression == kBiRle4 || layout.compression == kBiRle8 ? layout.data
                                                                           : PackRows(layout));
    return out.Data();
}

QByteArray MakeBmp(const BmpLayout& layout) {
    const QByteArray dib = MakeDib(layout);
    // This choice must match the one at the end of MakeDib, because the pixel offset is found by
    // subtracting this size. For 2 x 1 pixels of 24 bits the DIB has 48 bytes and the pixels 8, so
    // the offset is 14 + 48 - 8 = 54.
    const qsizetype pixels = layout.compression == kBiRle4 || layout.compression == kBiRle8
                                 ? layout.data.size()
                                 : PackRows(layout).size();
    Bytes out;
    out.U8('B').U8('M').U32(static_cast<std::uint32_t>(14 + dib.size())).U32(0);
    out.U32(static_cast<std::uint32_t>(14 + dib.size() - pixels));
    out.Raw(dib);
    return out.Data();
}

QByteArray IconDib(int width, int height, const std::vector<QRgb>& colors) {
    Bytes out;
    // The height is doubled because it counts the colour rows and the mask rows together.
    out.U32(40).I32(width).I32(2 * height).U16(1).U16(32).U32(0).U32(0).Zeros(16);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = colors.at(static_cast<std::size_t>(y * width + x));
            out.U8(qBlue(c)).U8(qGreen(c)).U8(qRed(c)).U8(255);
        }
    }
    // Mask rows have one bit per pixel and are padded to 4 bytes, so a width of 1 takes 4 bytes
    // and a width of 33 takes 8.
    out.Zeros(static_cast<qsizetype>((width + 31) / 32 * 4) * height);  // mask: all opaque
    return out.Data();
}

QByteArray MakeIcon(const std::vector<QByteArray>& images) {
    Bytes out;
    out.U16(0).U16(1).U16(static_cast<std::uint32_t>(images.size()));
    // Image data starts after the 6-byte header and a 16-byte entry per image, at 22 for a single
    // one. The offsets hold only while both loops go through the images in the same order.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const QByteArray& image : images) {
        // The width and height bytes stay 0 whatever the image is, so its true size stands only in
        // the image data.
        out.U8(0).U8(0).U8(0).U8(0).U16(1).U16(32);
        out.U32(static_cast<std::uint32_t>(image.size())).U32(offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    for (const QByteArray& image : images)
        out.Raw(image);
    return out.Data();
}

// A null image cannot be saved and gives an empty array.
QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Bytes Points16(std::initializer_list<int> coordinates) {
    Bytes payload;
    // Two coordinates make a point: {0, 0, 10, 5} is written as a count of 2 and a payload of 16 +
    // 4 + 8 = 28 bytes.
    payload.Zeros(16).U32(static_cast<std::uint32_t>(coordinates.size() / 2));
    for (const int v : coordinates)
        payload.I16(v);
    return payload;
}

Bytes StretchDibits(const QByteArray& dib, std::uint32_t info_size, int source_width,
                    int source_height, int target_width, int target_height) {
    // Offsets count from the start of the record, including the 8 bytes that EmfBuilder::Record
    // adds. With an info_size of 40 the header is at 80 and the pixels at 120.
    const std::uint32_t at = 8 + 72;  // record header and fixed fields
    Bytes payload;
    payload.Zeros(16);                                                         // bounds
    payload.I32(0).I32(0).I32(0).I32(0).I32(source_width).I32(source_height);  // target x, y;
                                                                               // source
    payload.U32(at).U32(info_size).U32(at + info_size);
    payload.U32(static_cast<std::uint32_t>(dib.size() - info_size));
    payload.U32(DIB_RGB_COLORS).U32(SRCCOPY).I32(target_width).I32(target_height);
    payload.Raw(dib);
    return payload;
}

Bytes EmfFont(std::uint32_t slot, const LogFont& font) {
    Bytes payload;
    payload.U32(slot).I32(font.height).I32(0).I32(font.escapement).I32(0).I32(font.weight);
    payload.U8(font.italic).U8(font.underline).U8(0).U8(0).U32(0);
    const QByteArray face(font.face);
    // Each byte becomes one UTF-16 unit, which suits ASCII names. The name may have at most 31
    // characters if a null is to follow it.
    for (const char c : face)
        payload.U16(static_cast<unsigned char>(c));
    payload.Zeros(64 - 2 * face.size());  // 32 UTF-16 characters, the rest of them null
    return payload;
}

Bytes WmfFont(const LogFont& font) {
    Bytes params;
    params.I16(font.height).I16(0).I16(font.escapement).I16(0).I16(font.weight);
    params.U8(font.italic).U8(font.underline).U8(0).U8(0).U32(0);
    // The default face has 15 characters and gets one null. A longer name is not cut, so it would
    // lengthen the record.
    params.Raw(QByteArray(font.face).leftJustified(16, '\0'));
    return params;
}

Bytes StretchDib(const QByteArray& dib, int source_width, int source_height, int target_width,
                 int target_height) {
    Bytes params;
    params.U32(SRCCOPY).U16(DIB_RGB_COLORS);
    params.I16(source_height).I16(source_width).I16(0).I16(0);  // height, width, y, x
    params.I16(target_height).I16(target_width).I16(0).I16(0);
    params.Raw(dib);
    return params;
}

EmfBuilder& EmfBuilder::Record(EmfRecordType type, const Bytes& payload) {
    Bytes record;
    // The size covers the type and size fields themselves, hence the 8. The payload is not padded.
    record.U32(type).U32(static_cast<std::uint32_t>(8 + payload.Size())).Raw(payload.Data());
    records_.append(record.Data());
    ++count_;
    return *this;
}

EmfBuilder& EmfBuilder::Record(EmfRecordType type, std::initializer_list<std::int32_t> values) {
    Bytes payload;
    for (const std::int32_t v : values)
        payload.I32(v);
    return Record(type, payload);
}

QByteArray EmfBuilder::Finish() const {
    // EMR_EOF: nPalEntries, offPalEntries, SizeLast.
    Bytes eof;
    eof.U32(EMR_EOF).U32(20).U32(0).U32(0x10).U32(20);
    Bytes header;
    header.U32(EMR_HEADER).U32(88);
    // The flag switches both arrays at once, so a test that sets it has to fill bounds as well as
    // frame.
    if (frameSet) {
        for (const std::int32_t v : bounds)
            header.I32(v);
        for (const std::int32_t v : frame)
            header.I32(v);
    } else {
        // Bounds include their last pixel, hence the - 1.
        header.I32(0).I32(0).I32(width_ - 1).I32(height_ - 1);
        // 2540 hundredths of a millimetre make an inch, and 96 pixels.
        header.I32(0).I32(0).I32(width_ * 2540 / 96).I32(height_ * 2540 / 96);
    }
    header.U32(ENHMETA_SIGNATURE).U32(0x10000);
    header.U32(static_cast<std::uint32_t>(88 + records_.size() + eof.Size()));
    // count_ starts at 1 for the header, and the end record is added here. With 64 handles,
    // objects belong in slots 1 to 63, since slot 0 is the metafile itself.
    header.U32(static_cast<std::uint32_t>(count_ + 1)).U16(64).U16(0);
    header.U32(0).U32(0).U32(0);
    header.I32(960).I32(480).I32(254).I32(127);  // 96 dpi reference device
    return header.Data() + records_ + eof.Data();
}

WmfBuilder& WmfBuilder::Record(WmfRecordType function, std::initializer_list<int> words) {
    Bytes params;
    for (const int w : words)
        params.I16(w);
    return Record(function, params);
}

WmfBuilder& WmfBuilder::Record(WmfRecordType function, const Bytes& params) {
    Bytes record;
    // Sizes are in 16-bit words: 3 for the size and function fields, plus the parameters, so four
    // parameters give 7. Parameters must have an even number of bytes.
    record.U32(static_cast<std::uint32_t>(3 + params.Size() / 2)).U16(function);
    record.Raw(params.Data());
    records_.append(record.Data());
    return *this;
}

QByteArray WmfBuilder::Finish(int objects) const {
    Bytes placeable;
    placeable.U32(META_PLACEABLE_KEY)
        .U16(0)
        .I16(0)
        .I16(0)
        .I16(right_)
        .I16(bottom_)
        .U16(inch_)
        .U32(0);
    // The checksum is the XOR of the ten words before it, so it can be computed only once those 20
    // bytes are complete. The casts to unsigned char keep bytes from 0x80 up from being
    // sign-extended into the other half of the word.
    std::uint16_t checksum = 0;
    for (qsizetype i = 0; i < placeable.Size(); i += 2) {
        checksum ^=
            static_cast<std::uint16_t>(static_cast<unsigned char>(placeable.Data()[i]) |
                                       static_cast<unsigned char>(placeable.Data()[i + 1]) << 8);
    }
    placeable.U16(checksum);
    // The copy matters: Data() returns a reference into a temporary that is gone after this
    // statement.
    const QByteArray eof = Bytes().U32(3).U16(META_EOF).Data();
    Bytes header;
    header.U16(MEMORYMETAFILE).U16(9).U16(0x300);  // header words, version
    // Counts words from this 18-byte header to the end record and leaves the placeable part out;
    // without other records it is (18 + 0 + 6) / 2 = 12.
    header.U32(static_cast<std::uint32_t>((18 + records_.size() + eof.size()) / 2));
    header.U16(objects).U32(0).U16(0);
    return placeable.Data() + header.Data() + records_ + eof;
}

// Replaces an existing file, but the directory must exist. A failure ends the whole test program,
// so no test goes on with a missing or partial file. The file is closed on return, before the
// caller can read it.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

}  // namespace heightconv::testing
