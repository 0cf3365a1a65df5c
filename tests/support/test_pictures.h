#pragma once

#include <QImage>
#include <functional>
#include <string>

// Pictures that the tests of the window and of the command line make alike.
namespace heightconv::testing {

// An opaque colour that differs from pixel to pixel, so that misplaced pixels show.
QRgb MixedColour(int x, int y);

// A picture whose pixel (x, y) is the given colour (ARGB32, so the colour's alpha counts).
QImage RgbPicture(int width, int height, const std::function<QRgb(int x, int y)>& colour);

// The picture's file bytes in Qt's `format` ("BMP", "PNG").
std::string PictureBytes(const QImage& image, const char* format);

}  // namespace heightconv::testing
