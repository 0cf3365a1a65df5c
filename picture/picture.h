#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

#include "core/height_store.h"
#include "picture/bitmap/pixel_levels.h"

namespace heightconv {

// The picture the view holds: a bitmap, whose pixels can be read, or an icon or a metafile,
// which can only be shown.
class Picture {
  public:
    enum class Kind { Bitmap, Icon, Metafile };

    Picture() = default;
    Picture(Kind kind, QImage image) : kind_(kind), image_(std::move(image)) {}

    Kind GetKind() const { return kind_; }
    bool IsBitmap() const { return kind_ == Kind::Bitmap; }
    // What the view draws at its natural size from the top-left corner; for a bitmap, also
    // the pixels that are read (at the file's own depth where it can be: Format_Indexed8,
    // Format_Mono, Format_RGB888 or Format_RGB32; never scaled). A decoded bitmap's image shows
    // the decoder's pixel buffer in place.
    const QImage& Image() const { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

  private:
    Kind kind_ = Kind::Bitmap;
    QImage image_;
};

// The picture shown at start: a 256 x 256 gray relief with every level 63..103.
Picture DefaultPicture();

// Reads a bmp, ico, emf or wmf file chosen by its extension. Throws Error with the user's
// message on failure.
Picture LoadPicture(const QString& path);

// Colour of pixel (x, y); black outside the picture. Throws Error(messages::kNotABitmap) when the
// picture is not a bitmap.
Rgb PixelColor(const Picture& picture, int x, int y);

// "Parse image": every cell's level from the picture's top-left 256 x 256 pixels, 0 outside.
// Fails before changing any cell when the picture is not a bitmap.
void SampleHeightmap(const Picture& picture, LevelGrid& heightmap);

}  // namespace heightconv
