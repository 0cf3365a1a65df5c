#include "picture_checks.h"

#include "picture/metafile/metafile.h"
#include "picture/picture_sampling.h"
#include "tests/support/scratch.h"

namespace heightconv::testing {

Rgb ToRgb(QRgb color) {
    return {static_cast<std::uint8_t>(qRed(color)), static_cast<std::uint8_t>(qGreen(color)),
            static_cast<std::uint8_t>(qBlue(color))};
}

// The pixel at (x, y) lands at index y * Width() + x; a picture without pixels gives an empty
// vector.
std::vector<Rgb> ColorsOf(const Picture& picture) {
    std::vector<Rgb> colors;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            colors.push_back(PixelColor(picture, x, y));
    }
    return colors;
}

std::string MessageOfDecoding(const QByteArray& bytes, PictureFormat format) {
    return MessageOf([&] { DecodePicture(bytes, format); });
}

std::string MessageOfRendering(const QByteArray& bytes) {
    return MessageOf([&] { RenderMetafile(bytes); });
}

}  // namespace heightconv::testing
