#pragma once

#include "picture/metafile/metafile_canvas.h"
#include "picture/metafile/record_cursor.h"

// The enhanced metafile records that blend colours rather than paint them flat. `fields` stands
// after the record's Type and Size.
namespace heightconv::metafile {

// EMR_GRADIENTFILL: rectangles or triangles shaded between the colours of their corners.
void PlayGradientFill(Canvas& canvas, RecordCursor fields);

// EMR_ALPHABLEND: a bitmap laid over the picture by a constant opacity and, when the bitmap
// carries one, its own premultiplied alpha.
void PlayAlphaBlend(Canvas& canvas, RecordCursor fields);

}  // namespace heightconv::metafile
