#pragma once

// Picture files built byte by byte for the picture tests.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "picture/metafile/metafile_records.h"

namespace heightconv::testing {

// Appends little-endian values.
class Bytes {
  public:
    Bytes& U8(std::uint32_t v) {
        data_.append(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(std::uint32_t v) { return U8(v & 0xff).U8(v >> 8 & 0xff); }
    Bytes& U32(std::uint32_t v) { return U16(v & 0xffff).U16(v >> 16); }
    Bytes& I16(int v) { return U16(static_cast<std::uint16_t>(v)); }
    Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes& F32(float v);
    Bytes& Raw(const QByteArray& bytes) {
        data_.append(bytes);
        return *this;
    }
    Bytes& Zeros(qsizetype count) {
        data_.append(count, '\0');
        return *this;
    }
    qsizetype Size() const { return data_.size(); }
    const QByteArray& Data() const { return data_; }

  private:
    QByteArray data_;
};

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitFields = 3;

// `bytes` with the `size` bytes from `at` replaced by `value`, little-endian.
QByteArray Patched(QByteArray bytes, int at, std::uint32_t value, int size = 4);

// What a test bitmap holds. `pixels` lists values top row first: palette indices, the raw 16- or
// 32-bit value, or 0xRRGGBB for 24 bits. With a compression, `pixels` is ignored and `data` is
// written as the pixel data.
struct BmpLayout {
    int width = 1;
    int height = 1;  // negative for top-down
    int bits = 24;
    std::uint32_t compression = kBiRgb;
    std::uint32_t headerSize = 40;
    std::vector<QRgb> palette;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t>
        masks;  // red, green, blue[, alpha]: after a 40-byte header, else in it
    std::uint32_t colorsUsed = 0;
    int planes = 1;
    QByteArray data;
};

// A bitmap of palette indices, top row first, whose colour count is its palette's.
BmpLayout PaletteLayout(int width, int height, int bits, std::vector<QRgb> palette,
                        std::vector<std::uint32_t> pixels);

// A bitmap of run-length `data` (RLE8 at 8 bits, RLE4 at 4) whose colour count is its palette's.
BmpLayout RunLengthLayout(int width, int height, int bits, std::vector<QRgb> palette,
                          const QByteArray& data);

// The pixel rows of a bitmap as the file stores them.
QByteArray PackRows(const BmpLayout& layout);

// A complete .bmp file, or only the DIB (info header, masks, colour table, pixels).
QByteArray MakeBmp(const BmpLayout& layout);
QByteArray MakeDib(const BmpLayout& layout);

// An icon whose entries are given as image data (a DIB with its mask rows, or a PNG).
QByteArray MakeIcon(const std::vector<QByteArray>& images);
// The image data of a 32-bit icon entry: colour rows (top row first in `colors`), all opaque.
QByteArray IconDib(int width, int height, const std::vector<QRgb>& colors);

// The image as a PNG file.
QByteArray PngBytes(const QImage& image);

// An enhanced metafile whose frame is `width` x `height` pixels at 96 dpi, with a reference
// device of 96 dpi too, so that MM_TEXT units are the picture's pixels.
class EmfBuilder {
  public:
    EmfBuilder(int width, int height) : width_(width), height_(height) {}
    EmfBuilder& Record(metafile::EmfRecordType type, const Bytes& payload);
    EmfBuilder& Record(metafile::EmfRecordType type, std::initializer_list<std::int32_t> values);
    QByteArray Finish() const;

    // Frame in hundredths of a millimetre and bounds in device pixels, when a test needs others.
    std::int32_t frame[4] = {0, 0, 0, 0};
    std::int32_t bounds[4] = {0, 0, 0, 0};
    bool frameSet = false;

  private:
    int width_;
    int height_;
    QByteArray records_;
    int count_ = 1;
};

// The payload of an EMF POLYGON16, POLYLINE16 or POLYBEZIERTO16 record: unused bounds, the
// point count and the points as x, y pairs.
Bytes Points16(std::initializer_list<int> coordinates);

// The payload of an EMR_STRETCHDIBITS record that copies the whole `source_width` x
// `source_height` bitmap `dib` to `target_width` x `target_height` at the origin. `info_size` is
// the size of its info header and colour table.
Bytes StretchDibits(const QByteArray& dib, std::uint32_t info_size, int source_width,
                    int source_height, int target_width, int target_height);

// What a font record of the tests asks for; the rest of its LOGFONT is 0.
struct LogFont {
    int height = 0;      // negative for the height of the characters
    int escapement = 0;  // in tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    const char* face = "Liberation Sans";
};

// The payload of an EMR_EXTCREATEFONTINDIRECTW record that makes object `slot`.
Bytes EmfFont(std::uint32_t slot, const LogFont& font);

// The parameters of a META_CREATEFONTINDIRECT record, with the face in 16 bytes.
Bytes WmfFont(const LogFont& font);

// A placeable Windows metafile with a bounding box of `box_right` x `box_bottom` logical units
// at `units_per_inch`.
class WmfBuilder {
  public:
    WmfBuilder(int box_right, int box_bottom, int units_per_inch)
        : right_(box_right), bottom_(box_bottom), inch_(units_per_inch) {}
    WmfBuilder& Record(metafile::WmfRecordType function, std::initializer_list<int> words);
    WmfBuilder& Record(metafile::WmfRecordType function, const Bytes& params);
    QByteArray Finish(int objects = 8) const;

  private:
    int right_;
    int bottom_;
    int inch_;
    QByteArray records_;
};

// The parameters of a META_STRETCHDIB record that copies the whole `source_width` x
// `source_height` bitmap `dib` to `target_width` x `target_height` at the origin.
Bytes StretchDib(const QByteArray& dib, int source_width, int source_height, int target_width,
                 int target_height);

// A COLORREF.
inline std::uint32_t ColorRef(int r, int g, int b) {
    return static_cast<std::uint32_t>(r | g << 8 | b << 16);
}

// Creates a file with these bytes; returns its path.
QString WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace heightconv::testing
