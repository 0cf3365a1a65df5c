#pragma once

#include "picture/metafile/metafile_canvas.h"
#include "sources/picture_bytes.h"

// The enhanced metafile records that blend colours rather than paint them flat.
namespace heightconv::metafile {

// EMR_GRADIENTFILL: rectangles or triangles shaded between the colours of their corners.
void PlayGradientFill(Canvas& canvas, const LittleEndian& record);

// EMR_ALPHABLEND: a bitmap laid over the picture by a constant opacity and, when the bitmap
// carries one, its own premultiplied alpha.
void PlayAlphaBlend(Canvas& canvas, const LittleEndian& record);

}  // namespace heightconv::metafile
