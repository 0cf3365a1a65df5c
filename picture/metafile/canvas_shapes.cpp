// Shapes given by a box, single pixels and filled rectangles.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {
namespace {

// Where an arc in `box` through the radial lines to two points begins, and how far it turns, in
// Qt's degrees (counter-clockwise as drawn with y down).
struct ArcSweep {
    QRectF box;
    double from;
    // Above 0 up to 360 when counter-clockwise, from -360 to below 0 when clockwise.
    double sweep;
};

// The two points only give directions from the centre and need not lie on the ellipse. A box
// without width or height gives nullopt, which also keeps the divisions by a and b from dividing
// by zero.
std::optional<ArcSweep> SweepOf(const QRectF& box, QPointF start, QPointF end, bool clockwise) {
    const QRectF normal = box.normalized();
    if (normal.isEmpty())
        return std::nullopt;
    const QPointF center = normal.center();
    const double a = normal.width() / 2;
    const double b = normal.height() / 2;
    const auto angle = [&](QPointF point) {
        // Dividing by the half axes turns the ellipse into a circle, which is how Qt counts its
        // angles. In a box of 200 by 100, a point 100 right of and 50 above the centre is at 45
        // degrees.
        return std::atan2(-(point.y() - center.y()) / b, (point.x() - center.x()) / a) * 180 /
               std::numbers::pi;
    };
    const double from = angle(start);
    // From 90 to 0 degrees this gives -90, which stays for a clockwise arc and becomes 270 for the
    // other direction. Equal angles give 0, which becomes a full turn either way.
    double sweep = std::fmod(angle(end) - from, 360.0);
    if (clockwise) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    return ArcSweep{normal, from, sweep};
}

// The open arc itself.
QPainterPath ArcPath(const ArcSweep& arc) {
    QPainterPath path;
    // Without this move arcTo would first draw a line from the path's origin to the start of the
    // arc.
    path.arcMoveTo(arc.box, arc.from);
    path.arcTo(arc.box, arc.from, arc.sweep);
    return path;
}

}  // namespace

void Canvas::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    Draw(path, true, true);
}

void Canvas::RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    // The corner is the full size of its ellipse while Qt wants radii, so 20 by 10 becomes 10 and
    // 5.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    Draw(path, true, true);
}

void Canvas::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    Draw(path, true, true);
}

void Canvas::Arc(const QRectF& box, QPointF start, QPointF end) {
    if (const auto arc = SweepOf(box, start, end, CurrentState().clockwise))
        Draw(ArcPath(*arc), false, true);
}

void Canvas::ArcTo(const QRectF& box, QPointF start, QPointF end) {
    const auto arc = SweepOf(box, start, end, CurrentState().clockwise);
    if (!arc)
        return;
    // Starting the piece at the current position makes arcTo add the line from there to the start
    // of the arc.
    QPainterPath piece(CurrentState().position);
    piece.arcTo(arc->box, arc->from, arc->sweep);
    LineOn(piece, 0);
    CurrentState().position = piece.currentPosition();
}

void Canvas::Chord(const QRectF& box, QPointF start, QPointF end) {
    const auto arc = SweepOf(box, start, end, CurrentState().clockwise);
    if (!arc)
        return;
    QPainterPath path = ArcPath(*arc);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::Pie(const QRectF& box, QPointF start, QPointF end) {
    const auto arc = SweepOf(box, start, end, CurrentState().clockwise);
    if (!arc)
        return;
    // Starting at the centre gives the first radius, and closing the path gives the second.
    QPainterPath path(arc->box.center());
    path.arcTo(arc->box, arc->from, arc->sweep);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::AngleArc(QPointF center, double radius, double start_degrees, double sweep_degrees) {
    // An infinite start would turn into NaN in fmod below.
    if (!std::isfinite(start_degrees) || !std::isfinite(sweep_degrees) || radius > 1e9)
        return;
    // Turning more than once round draws nothing new.
    const double sweep = std::clamp(sweep_degrees, -360.0, 360.0);
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath piece(CurrentState().position);
    piece.arcTo(box, std::fmod(start_degrees, 360.0), sweep);
    LineOn(piece, 0);
    CurrentState().position = piece.currentPosition();
}

void Canvas::SetPixel(QPointF point, QColor color) {
    const QPointF at = Map(point);
    // The range test is written as a negation so that NaN coordinates are refused too.
    if (inPath_ ||
        !(at.x() >= 0 && at.y() >= 0 && at.x() < image_.width() && at.y() < image_.height())) {
        return;
    }
    ApplyClip();
    painter_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

void Canvas::FillRects(std::span<const QRectF> rects, const std::optional<Brush>& brush) {
    Charge(static_cast<std::int64_t>(rects.size()));
    if (inPath_ || rects.empty())
        return;
    QPainterPath path;
    for (const QRectF& rect : rects)
        path.addRect(rect.normalized());
    // PaintImagePath takes no brush, so the given one is put into the state for the call and the
    // selected one is put back afterwards.
    const Brush selected = CurrentState().brush;
    if (brush)
        CurrentState().brush = *brush;
    // PaintImagePath expects picture pixels, so the path is mapped here.
    PaintImagePath(ToImage().map(path), true, false);
    CurrentState().brush = selected;
}

}  // namespace heightconv::metafile
