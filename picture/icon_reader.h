#pragma once

#include <QByteArrayView>
#include <QImage>

namespace heightconv {

// The first image of a whole .ico file. Throws Error: "Icon image is not valid", "Icon image is
// too large" or "Stream read error".
QImage DecodeIcon(QByteArrayView file);

}  // namespace heightconv
