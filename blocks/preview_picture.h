#pragma once

#include <array>
#include <cstdint>

#include "blocks/preview_canvas.h"
#include "core/file_io.h"

namespace heightconv::blocks {

// The text chunks of a preview that hold the least and greatest height of its map.
inline constexpr char kLeastHeightKey[] = "Least height";
inline constexpr char kGreatestHeightKey[] = "Greatest height";

using Rgba = std::array<std::uint8_t, 4>;

// The preview as an RGBA PNG of shaded relief: a hillshade (light from the north-west, 45
// degrees up) over a colour ramp from the least to the greatest height of the canvas, so that
// low and high ground differ in colour and slopes show their shape; flat ground shows the
// ramp's own colour. Pixels of blocks never given are transparent, every other pixel opaque;
// `grid` draws the block borders. Settles the canvas first. Throws Error.
void WritePreviewPicture(PreviewCanvas& canvas, bool grid, OutputFile& file);

// The colour of the ramp for `height` between `least` and `greatest`, before shading.
Rgba RampColour(double height, std::int16_t least, std::int16_t greatest);

}  // namespace heightconv::blocks
