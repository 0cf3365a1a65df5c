#pragma once

#include <QImage>
#include <utility>

namespace heightconv {

// The picture the view holds: a bitmap, whose pixels can be read, or an icon or a metafile,
// which can only be shown. Pictures are read by LoadPicture (picture_loading.h), sampled by
// picture_sampling.h, and the one shown at start is DefaultPicture (default_picture.h).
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

}  // namespace heightconv
