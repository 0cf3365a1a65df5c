/*
 * Makes test pictures pixel by pixel from a colour function and encodes them in memory.
 */
#include "tests/support/test_pictures.h"

#include <QBuffer>
#include <QByteArray>

namespace heightconv::testing {

QRgb MixedColour(int x, int y) {
    // qRgb keeps the low eight bits of each channel: x = 100, y = 0 gives red 300, kept as 44.
    return qRgb(x * 3 + y, y * 5 + x, (x ^ y) * 7);
}

QImage RgbPicture(int width, int height, const std::function<QRgb(int x, int y)>& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    }
    return image;
}

std::string PictureBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

}  // namespace heightconv::testing
