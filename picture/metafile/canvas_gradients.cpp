// Gradient fills: rectangles shaded along one axis and triangles shaded between their corners.

#include <QLinearGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {
namespace {

// Drawing a shape of this many pixels or fewer still costs as much, so that a record of many
// tiny meshes runs out of work like one of a few large ones.
constexpr std::int64_t kMinMeshWork = 16;
// Shading a pixel costs several times what filling it flat does: Qt interpolates a rectangle's
// ramp, and we work out a triangle's colours ourselves and then lay them over the picture.
constexpr std::int64_t kRectWorkPerPixel = 4;
constexpr std::int64_t kTriangleWorkPerPixel = 8;
// A triangle smaller than this (twice its area, in square pixels) covers no pixel centre that
// matters, and dividing by its area would overflow.
constexpr double kMinTriangleArea = 1e-6;

// Twice the signed area of the triangle a, b, c; its sign tells the side c lies on.
double Cross(QPointF a, QPointF b, QPointF c) {
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

}  // namespace

void Canvas::ShadeRect(const GradientVertex& from, const GradientVertex& to, bool vertical) {
    Charge(kMinMeshWork);
    const QRectF box = QRectF(from.point, to.point).normalized();
    if (inPath_ || box.isEmpty())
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
    Charge(kRectWorkPerPixel * Area(bounds & QRectF(image_.rect())));
    ApplyClip();
    painter_.fillPath(mapped, brush);
}

void Canvas::ShadeTriangle(const GradientVertex& a, const GradientVertex& b,
                           const GradientVertex& c) {
    Charge(kMinMeshWork);
    if (inPath_)
        return;
    const std::array<QPointF, 3> at = {Map(a.point), Map(b.point), Map(c.point)};
    const std::array<const QColor*, 3> colors = {&a.color, &b.color, &c.color};
    const double area = Cross(at[0], at[1], at[2]);
    const QPolygonF outline(at.begin(), at.end());
    const QRectF bounds = outline.boundingRect();
    if (!Drawable(bounds) || !(std::abs(area) >= kMinTriangleArea))
        return;
    const QRect pixels = bounds.toAlignedRect() & image_.rect();
    if (pixels.isEmpty())
        return;
    Charge(kTriangleWorkPerPixel * Area(pixels));

    // A pixel whose centre lies in the triangle mixes the corners' colours by its barycentric
    // weights. Those change linearly along a row, so each row's run inside the triangle and
    // its colours follow from where the row starts.
    QImage shade(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (shade.isNull())
        return;
    shade.fill(Qt::transparent);
    const std::array<std::pair<QPointF, QPointF>, 3> opposite = {
        std::pair{at[1], at[2]}, std::pair{at[2], at[0]}, std::pair{at[0], at[1]}};
    std::array<double, 3> step;  // change of each weight from one pixel to the next
    for (int i = 0; i < 3; ++i)
        step[i] = -(opposite[i].second.y() - opposite[i].first.y()) / area;
    const auto mix = [&](const std::array<double, 3>& weight, auto channel) {
        double sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += weight[i] * (colors[i]->*channel)();
        return sum;
    };
    const double last = shade.width() - 1;
    for (int y = 0; y < shade.height(); ++y) {
        const QPointF row_start(pixels.left() + 0.5, pixels.top() + y + 0.5);
        std::array<double, 3> weight;
        double from = 0;
        double to = last;
        for (int i = 0; i < 3; ++i) {
            weight[i] = Cross(opposite[i].first, opposite[i].second, row_start) / area;
            if (step[i] > 0) {
                from = std::max(from, std::ceil(-weight[i] / step[i]));
            } else if (step[i] < 0) {
                to = std::min(to, std::floor(weight[i] / -step[i]));
            } else if (weight[i] < 0) {
                to = -1;
            }
        }
        if (!(from <= to))
            continue;
        const double red = mix(weight, &QColor::red);
        const double green = mix(weight, &QColor::green);
        const double blue = mix(weight, &QColor::blue);
        const double red_step = mix(step, &QColor::red);
        const double green_step = mix(step, &QColor::green);
        const double blue_step = mix(step, &QColor::blue);
        const auto channel = [](double value) {
            return static_cast<int>(std::clamp(value + 0.5, 0.0, 255.0));
        };
        auto* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
        for (int x = static_cast<int>(from); x <= static_cast<int>(to); ++x) {
            line[x] = qRgb(channel(red + red_step * x), channel(green + green_step * x),
                           channel(blue + blue_step * x));
        }
    }
    ApplyClip();
    painter_.drawImage(pixels.topLeft(), shade);
}

}  // namespace heightconv::metafile
