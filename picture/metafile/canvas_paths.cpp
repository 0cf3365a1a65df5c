// The path bracket: shapes recorded between BeginPath and EndPath, then filled or stroked.

#include <utility>

#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {

void Canvas::BeginPath() {
    inPath_ = true;
    figureOpen_ = false;
    path_ = QPainterPath();
}

void Canvas::CloseFigure() {
    if (!inPath_)
        return;
    path_.closeSubpath();
    figureOpen_ = false;
}

void Canvas::AbortPath() {
    inPath_ = false;
    path_ = QPainterPath();
}

void Canvas::PaintPath(bool fill, bool stroke) {
    if (inPath_)
        return;  // the bracket is still open
    PaintImagePath(std::exchange(path_, QPainterPath()), fill, stroke);
}

}  // namespace heightconv::metafile
