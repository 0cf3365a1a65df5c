// The path bracket: shapes recorded between BeginPath and EndPath, then filled or stroked.

#include <utility>

#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {

void Canvas::BeginPath() {
    in_path_ = true;
    figure_open_ = false;
    path_ = QPainterPath();
}

void Canvas::CloseFigure() {
    if (!in_path_)
        return;
    path_.closeSubpath();
    figure_open_ = false;
}

void Canvas::AbortPath() {
    in_path_ = false;
    path_ = QPainterPath();
}

void Canvas::PaintPath(bool fill, bool stroke) {
    if (in_path_)
        return;  // the bracket is still open
    PaintImagePath(std::exchange(path_, QPainterPath()), fill, stroke);
}

}  // namespace heightconv::metafile
