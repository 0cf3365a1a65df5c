#pragma once

#include <QRect>
#include <QRectF>
#include <QTransform>
#include <cmath>
#include <cstdint>

// Checks and measures the metafile drawing code shares: what may be handed to Qt's rasterizer,
// and what drawing it costs against the work budget.
namespace heightconv::metafile {

// Shapes reaching further than this from the picture are skipped: nothing of them would show
// that matters, and Qt's rasterizer is not meant for coordinates in the millions.
inline constexpr double kMaxCoordinate = 1 << 20;
inline bool Finite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

inline bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

inline bool Drawable(const QRectF& bounds) {
    return Finite(bounds) && bounds.left() > -kMaxCoordinate && bounds.top() > -kMaxCoordinate &&
           bounds.right() < kMaxCoordinate && bounds.bottom() < kMaxCoordinate;
}

// Work units from a floating count, saturated so that any value converts safely.
inline std::int64_t Units(double count) {
    if (!(count > 0))
        return 0;
    return count < 1e15 ? static_cast<std::int64_t>(count) : std::int64_t{1'000'000'000'000'000};
}

inline std::int64_t Area(const QRectF& rect) {
    if (!Finite(rect) || rect.isEmpty())
        return 0;
    return Units(std::ceil(rect.width()) * std::ceil(rect.height()));
}

// The pixels a rectangle in picture coordinates covers, kept within reach of the picture.
inline QRect PixelRect(const QRectF& rect, const QRect& picture) {
    if (!Finite(rect))
        return {};
    const QRectF bounds = QRectF(picture).adjusted(-1, -1, 1, 1);
    const QRectF inside = rect.normalized() & bounds;
    if (inside.isEmpty())
        return {};
    return QRect(QPoint(static_cast<int>(std::lround(inside.left())),
                        static_cast<int>(std::lround(inside.top()))),
                 QPoint(static_cast<int>(std::lround(inside.right())) - 1,
                        static_cast<int>(std::lround(inside.bottom())) - 1));
}

}  // namespace heightconv::metafile
