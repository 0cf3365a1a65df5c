#pragma once

#include "core/height_store.h"
#include "picture/bitmap/pixel_levels.h"
#include "picture/picture.h"

namespace heightconv {

// Colour of pixel (x, y); black outside the picture. Throws Error(messages::kNotABitmap) when the
// picture is not a bitmap.
Rgb PixelColor(const Picture& picture, int x, int y);

// "Parse image": every cell's level from the picture's top-left 256 x 256 pixels, 0 outside.
// Fails before changing any cell when the picture is not a bitmap.
void SampleHeightmap(const Picture& picture, LevelGrid& heightmap);

}  // namespace heightconv
