/*
 * Turns pixels of a bitmap picture into plain RGB, one at a time for a colour lookup or as a block
 * of gray levels for a heightmap. Both entry points refuse a picture that is not a bitmap, then
 * clip to its size, since the row reader does no bounds checks of its own. The reader settles the
 * pixel format once when built, and each row read then branches on that format a single time.
 */
#include <QImage>
#include <algorithm>
#include <array>

#include "core/error.h"
#include "core/messages.h"
#include "picture/picture.h"

namespace heightconv {
namespace {

// Reads pixels of one row without going through QImage::pixel, so that sampling a whole block
// stays cheap. Formats without a fast path are converted once, up front.
class RowReader {
  public:
    // Covers the top-left `width` x `height` pixels, which must lie inside the image.
    RowReader(const QImage& image, int width, int height) : image_(image) {
        switch (image.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32:
            case QImage::Format_RGB888:
                break;
            case QImage::Format_Mono:
            case QImage::Format_MonoLSB:
            case QImage::Format_Indexed8:
                table_ = image.colorTable();
                break;
            // Only the block is copied and converted, not the whole image. It starts at (0, 0), so
            // the coordinates given to Read stay the same.
            default:
                // Not premultiplied, so the colour of a translucent pixel survives.
                image_ = image.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
                break;
        }
    }

    // Pixels x .. x + count - 1 of row y.
    void Read(int x, int y, int count, Rgb* out) const {
        // constScanLine does not detach, so the pixels stay shared with the picture.
        const uchar* line = image_.constScanLine(y);
        switch (image_.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32: {
                const auto* pixels = reinterpret_cast<const QRgb*>(line);
                for (int i = 0; i < count; ++i)
                    out[i] = FromQRgb(pixels[x + i]);
                break;
            }
            case QImage::Format_RGB888:
                for (int i = 0; i < count; ++i) {
                    const uchar* p = line + 3 * (x + i);
                    out[i] = {p[0], p[1], p[2]};
                }
                break;
            case QImage::Format_Indexed8:
                for (int i = 0; i < count; ++i)
                    out[i] = FromTable(line[x + i]);
                break;
            case QImage::Format_Mono:
                for (int i = 0; i < count; ++i) {
                    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by
                    // 7 - 2 = 5.
                    const int at = x + i;
                    out[i] = FromTable(line[at >> 3] >> (7 - (at & 7)) & 1);
                }
                break;
            case QImage::Format_MonoLSB:
                for (int i = 0; i < count; ++i) {
                    // Here the leftmost pixel is the lowest bit: x = 10 is in byte 1, shifted
                    // right by 2.
                    const int at = x + i;
                    out[i] = FromTable(line[at >> 3] >> (at & 7) & 1);
                }
                break;
            default:
                std::fill_n(out, count, Rgb{});
                break;
        }
    }

  private:
    static Rgb FromQRgb(QRgb color) {
        return {static_cast<std::uint8_t>(qRed(color)), static_cast<std::uint8_t>(qGreen(color)),
                static_cast<std::uint8_t>(qBlue(color))};
    }
    // An index past the table reads as black.
    Rgb FromTable(int index) const {
        return index < table_.size() ? FromQRgb(table_[index]) : Rgb{};
    }

    QImage image_;
    QList<QRgb> table_;
};

}  // namespace

Rgb PixelColor(const Picture& picture, int x, int y) {
    if (!picture.IsBitmap())
        throw Error(messages::kNotABitmap);
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
        return {};
    Rgb color;
    // The smallest top-left block that holds the pixel: for (9, 4) it is 10 x 5, which bounds what
    // a conversion has to touch.
    RowReader(picture.Image(), x + 1, y + 1).Read(x, y, 1, &color);
    return color;
}

void SampleHeightmap(const Picture& picture, LevelGrid& heightmap) {
    if (!picture.IsBitmap())
        throw Error(messages::kNotABitmap);
    const int width = std::min(picture.Width(), kBlockSize);
    const int height = std::min(picture.Height(), kBlockSize);
    // Cleared after the kind check, so a refused picture leaves the old levels, and before the
    // early return, so an empty one gives all zeros.
    for (auto& column : heightmap)
        column.fill(0);
    if (width <= 0 || height <= 0)
        return;

    const RowReader reader(picture.Image(), width, height);
    std::array<Rgb, kBlockSize> row;
    for (int y = 0; y < height; ++y) {
        reader.Read(0, y, width, row.data());
        // The grid is indexed column first, while pixels arrive by row.
        for (int x = 0; x < width; ++x)
            heightmap[x][y] = GrayLevel(row[x]);
    }
}

}  // namespace heightconv
