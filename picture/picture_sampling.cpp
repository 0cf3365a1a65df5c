#include "picture/picture_sampling.h"

#include <QImage>
#include <QList>
#include <algorithm>

#include "core/error.h"
#include "core/messages.h"
#include "picture/bitmap/pixel_levels.h"

// A picture's pixels are read by the toolkit-free readers over a view of its image, in place for
// the formats they know, the one a decoded bitmap has among them.
namespace heightconv {
namespace {

// A view of the top-left `width` x `height` pixels of an image, which must lie inside it; formats
// the readers do not know are converted once, up front.
class ImagePixels {
  public:
    ImagePixels(const QImage& image, int width, int height) : image_(image) {
        switch (image.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32:
                format_ = PixelFormat::Rgb32;
                break;
            case QImage::Format_RGB888:
                format_ = PixelFormat::Rgb24;
                break;
            case QImage::Format_Indexed8:
                format_ = PixelFormat::Indexed8;
                table_ = image.colorTable();
                break;
            case QImage::Format_Mono:
                format_ = PixelFormat::Mono;
                table_ = image.colorTable();
                break;
            default:
                // Not premultiplied, so the colour of a translucent pixel survives.
                image_ = image.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
                format_ = PixelFormat::Rgb32;
                break;
        }
    }

    PixelView View() const {
        return {image_.width(),
                image_.height(),
                format_,
                image_.constBits(),
                image_.bytesPerLine(),
                {table_.constData(), static_cast<std::size_t>(table_.size())}};
    }

  private:
    QImage image_;
    PixelFormat format_ = PixelFormat::Rgb32;
    QList<QRgb> table_;
};

}  // namespace

Rgb PixelColor(const Picture& picture, int x, int y) {
    if (!picture.IsBitmap())
        throw Error(messages::kNotABitmap);
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
        return {};
    return ColorAt(ImagePixels(picture.Image(), x + 1, y + 1).View(), x, y);
}

void SampleHeightmap(const Picture& picture, LevelGrid& heightmap) {
    if (!picture.IsBitmap())
        throw Error(messages::kNotABitmap);
    const int width = std::min(picture.Width(), kBlockSize);
    const int height = std::min(picture.Height(), kBlockSize);
    if (width <= 0 || height <= 0) {
        for (auto& column : heightmap)
            column.fill(0);
        return;
    }
    SampleLevels(ImagePixels(picture.Image(), width, height).View(), 0, 0, heightmap);
}

}  // namespace heightconv
