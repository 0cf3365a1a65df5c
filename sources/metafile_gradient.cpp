// Gradient fills: rectangles shaded along one axis and triangles shaded between their corners.

#include <QLinearGradient>
#include <algorithm>
#include <array>
#include <cmath>

#include "sources/metafile_bounds.h"
#include "sources/metafile_canvas.h"

namespace heightconv::metafile {
namespace {

// Drawing a shape of this many pixels or fewer still costs as much, so that a record of many
// tiny meshes runs out of work like one of a few large ones.
constexpr std::int64_t kMinMeshWork = 16;

// Twice the signed area of the triangle a, b, c; its sign tells the side c lies on.
double Cross(QPointF a, QPointF b, QPointF c) {
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

}  // namespace

void Canvas::ShadeRect(const GradientVertex& from, const GradientVertex& to, bool vertical) {
    Charge(kMinMeshWork);
    const QRectF box = QRectF(from.point, to.point).normalized();
    if (in_path_ || box.isEmpty())
        return;
    // The colours belong to the corners, so a rectangle given right to left shades that way.
    const QPointF end =
        vertical ? QPointF(from.point.x(), to.point.y()) : QPointF(to.point.x(), from.point.y());
    QLinearGradient ramp(from.point, end);
    ramp.setColorAt(0, from.color);
    ramp.setColorAt(1, to.color);
    QBrush brush(ramp);
    brush.setTransform(ToImage());

    QPainterPath shape;
    shape.addRect(box);
    const QPainterPath mapped = ToImage().map(shape);
    const QRectF bounds = mapped.controlPointRect();
    if (!Drawable(bounds))
        return;
    Charge(Area(bounds & QRectF(image_.rect())));
    ApplyClip();
    painter_.fillPath(mapped, brush);
}

void Canvas::ShadeTriangle(const GradientVertex& a, const GradientVertex& b,
                           const GradientVertex& c) {
    Charge(kMinMeshWork);
    if (in_path_)
        return;
    const std::array<QPointF, 3> at = {Map(a.point), Map(b.point), Map(c.point)};
    const std::array<const QColor*, 3> colors = {&a.color, &b.color, &c.color};
    const double area = Cross(at[0], at[1], at[2]);
    QPolygonF outline(at.begin(), at.end());
    const QRectF bounds = outline.boundingRect();
    if (!Drawable(bounds) || !(std::abs(area) > 0))
        return;
    const QRect pixels = bounds.toAlignedRect() & image_.rect();
    if (pixels.isEmpty())
        return;
    Charge(Area(pixels));

    // Each pixel whose centre lies in the triangle gets the corners' colours weighted by how
    // near it is to each.
    QImage shade(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (shade.isNull())
        return;
    shade.fill(Qt::transparent);
    for (int y = 0; y < shade.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
        for (int x = 0; x < shade.width(); ++x) {
            const QPointF p(pixels.left() + x + 0.5, pixels.top() + y + 0.5);
            const std::array<double, 3> weight = {Cross(at[1], at[2], p) / area,
                                                  Cross(at[2], at[0], p) / area,
                                                  Cross(at[0], at[1], p) / area};
            if (*std::min_element(weight.begin(), weight.end()) < 0)
                continue;
            double red = 0;
            double green = 0;
            double blue = 0;
            for (int i = 0; i < 3; ++i) {
                red += weight[i] * colors[i]->red();
                green += weight[i] * colors[i]->green();
                blue += weight[i] * colors[i]->blue();
            }
            const auto channel = [](double v) {
                return static_cast<int>(std::clamp(std::lround(v), 0L, 255L));
            };
            line[x] = qRgb(channel(red), channel(green), channel(blue));
        }
    }
    ApplyClip();
    painter_.drawImage(pixels.topLeft(), shade);
}

}  // namespace heightconv::metafile
