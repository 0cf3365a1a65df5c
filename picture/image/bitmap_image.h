#pragma once

#include <QImage>

#include "picture/bitmap/pixel_buffer.h"

namespace heightconv {

// A decoded bitmap as an image that shows its pixels in place, with no copy, and keeps them
// alive for as long as it or any copy of it lives: Mono as Format_Mono, Indexed8 as
// Format_Indexed8 (each with the colour table), Rgb24 as Format_RGB888, Rgb32 as Format_RGB32.
// A null buffer gives a null image. The image is read-only: painting on it would copy it first.
QImage ImageOf(const PixelBuffer& pixels);

}  // namespace heightconv
