// Lines and curves, drawn at once or recorded into the open path.

#include <algorithm>

#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {

// The position is kept in logical units and mapped only when a piece is drawn or recorded. Closing
// the figure makes the next piece in a path bracket start a new one.
void Canvas::MoveTo(QPointF point) {
    CurrentState().position = point;
    figureOpen_ = false;
}

void Canvas::LineTo(QPointF point) {
    PolylineTo(QPolygonF{point});
}

// The current position is neither used nor moved, unlike in PolylineTo.
void Canvas::Polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    Draw(path, false, true);
}

// Takes a piece in logical units that starts at the current position. Callers build it from the
// old position and store the new one afterwards.
void Canvas::LineOn(const QPainterPath& piece, std::int64_t work) {
    if (!inPath_) {
        Draw(piece, false, true);
        return;
    }
    Charge(work);
    const QPainterPath mapped = ToImage().map(piece);
    if (figureOpen_) {
        // The piece starts where the last one ended, so the joining line has no length unless the
        // mapping has changed in between.
        path_.connectPath(mapped);
    } else {
        // After a move the piece starts a figure of its own; connecting it would draw a line
        // from the end of the previous figure.
        path_.addPath(mapped);
        figureOpen_ = true;
    }
}

void Canvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath piece(CurrentState().position);
    for (const QPointF& point : points)
        piece.lineTo(point);
    LineOn(piece, points.size());
    CurrentState().position = points.back();
}

void Canvas::Polygon(const QPolygonF& points) {
    // Two points are enough: closing the path leads back along the same line.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::PolyPolygon(std::span<const QPolygonF> polygons) {
    // All polygons share one path so that the fill rule sees them together and an inner one can
    // cut a hole in an outer one.
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    if (!path.isEmpty())
        Draw(path, true, true);
}

void Canvas::PolyPolyline(std::span<const QPolygonF> lines) {
    QPainterPath path;
    for (const QPolygonF& line : lines) {
        if (line.size() >= 2)
            path.addPolygon(line);
    }
    if (!path.isEmpty())
        Draw(path, false, true);
}

void Canvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath path(points.front());
    // The first point is the start and each curve takes three more. With 8 points the curves begin
    // at i = 1 and 4, and the last point is left over.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    Draw(path, false, true);
}

void Canvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3)
        return;
    QPainterPath piece(CurrentState().position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3) {
        piece.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    LineOn(piece, points.size());
    // Leftover points draw nothing, so the position comes from the piece and not from the last
    // point: of 5 points, the third is where it ends.
    CurrentState().position = piece.currentPosition();
}

// The piece is built in full before it is drawn or recorded, so a refused record leaves both the
// path and the position as they were.
void Canvas::PolyDraw(const QPolygonF& points, QByteArrayView types) {
    QPainterPath piece(CurrentState().position);
    const qsizetype count = std::min(points.size(), types.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto type = static_cast<unsigned char>(types[i]);
        switch (type & ~unsigned{PT_CLOSEFIGURE}) {
            case PT_MOVETO:
                piece.moveTo(points[i]);
                break;
            case PT_LINETO:
                piece.lineTo(points[i]);
                break;
            case PT_BEZIERTO:
                // A curve needs this point and the two after it. With 4 points, one starting at i
                // = 2 is refused.
                if (i + 2 >= count)
                    return;
                piece.cubicTo(points[i], points[i + 1], points[i + 2]);
                i += 2;
                break;
            default:
                return;  // the whole record is refused, as Windows does
        }
        // After a curve i stands on its third point, so the closing flag is read from that point's
        // type and not from the first.
        if (static_cast<unsigned char>(types[i]) & PT_CLOSEFIGURE)
            piece.closeSubpath();
    }
    LineOn(piece, count);
    CurrentState().position = piece.currentPosition();
}

}  // namespace heightconv::metafile
