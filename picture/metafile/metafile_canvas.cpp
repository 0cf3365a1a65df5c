/*
 * Sets up the picture and paints shapes on it. Draw maps a logical path to pixels and either adds
 * it to the path being recorded or hands it to PaintImagePath, which fills first and strokes on
 * top. Work is charged before the painting it pays for, so an exhausted budget throws before the
 * expensive call.
 */
#include "picture/metafile/metafile_canvas.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/messages.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/metafile/gdi_to_qt.h"
#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_dashes.h"

namespace heightconv::metafile {
namespace {

// A plain shape with at most this many elements that reaches far past the picture, a background
// say, is cut to the picture before it is filled.
constexpr int kMaxElementsToCut = 256;

}  // namespace

QImage MakeCanvasImage(double width, double height) {
    const double w = std::round(width);
    const double h = std::round(height);
    // Written as a negation so that NaN is refused too; a side of 0.4 rounds to 0 and gives a null
    // image.
    if (!(w >= 1 && h >= 1))
        return {};
    // Compared as doubles, before the casts to int, which could not hold a huge size.
    if (w > kMaxMetafileSide || h > kMaxMetafileSide || w * h > kMaxMetafilePixels) {
        throw Error(messages::kMetafileTooLarge);
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw Error(messages::kMetafileTooLarge);
    image.fill(Qt::transparent);
    return image;
}

Canvas::Canvas(QImage& image, const QTransform& device_to_image, QSizeF device_per_mm,
               bool fixed_viewport, std::uint32_t object_slots)
    : image_(image),
      context_(device_to_image, device_per_mm, fixed_viewport, image.size()),
      objects_(object_slots) {
    Charge(static_cast<std::int64_t>(image.width()) * image.height());
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

Canvas::~Canvas() {
    painter_.end();
}

void Canvas::RestoreDC(int which) {
    // The painter still holds the clip of the state just left, so it is marked as out of date.
    if (context_.Restore(which))
        clipApplied_ = false;
}

void Canvas::SelectObject(std::uint32_t index) {
    // An index without an object leaves the current selection as it was.
    if (const std::optional<GdiObject> object = objects_.At(index))
        context_.Select(*object);
}

void Canvas::Draw(const QPainterPath& logical, bool fill, bool stroke) {
    Charge(logical.elementCount());
    QPainterPath mapped = ToImage().map(logical);
    if (inPath_) {
        // Stored already mapped, so later changes to the mapping do not move it.
        path_.addPath(mapped);
        figureOpen_ = false;
        return;
    }
    PaintImagePath(std::move(mapped), fill, stroke);
}

void Canvas::PaintImagePath(QPainterPath path, bool fill, bool stroke) {
    const QRectF bounds = path.controlPointRect();
    if (!Finite(bounds))
        return;
    const QRectF picture(image_.rect());
    const bool drawable = Drawable(bounds);
    ApplyClip();

    const std::optional<QBrush> brush = fill ? QtBrush(CurrentState().brush) : std::nullopt;
    if (brush) {
        path.setFillRule(CurrentState().fillRule);
        QPainterPath shape = path;
        // Only fills are cut to the picture; cutting a stroked outline would draw the frame's
        // edges as lines.
        if (!drawable && shape.elementCount() <= kMaxElementsToCut) {
            QPainterPath frame;
            frame.addRect(picture.adjusted(-2, -2, 2, 2));
            shape = shape.intersected(frame);
        }
        const QRectF shape_bounds = shape.controlPointRect();
        if (Drawable(shape_bounds)) {
            Charge(Area(shape_bounds & picture));
            if (CurrentState().brush.style == BS_HATCHED && CurrentState().opaqueBk) {
                painter_.fillPath(shape, CurrentState().bkColor);
            }
            painter_.fillPath(shape, *brush);
        }
    }

    if (stroke && (CurrentState().pen.style & kPenLineStyleBits) != PS_NULL && drawable) {
        const QPen pen = QtPen(CurrentState().pen, context_.Scale());
        const double width = pen.widthF();
        double length = 0;
        // Curve control points count as line ends, so a curve's length is never underestimated;
        // jumps between figures are left out.
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (!e.isMoveTo())
                length += QLineF(path.elementAt(i - 1), e).length();
        }
        const std::int64_t covered = std::min(
            Units(length * width), Area(bounds.adjusted(-width, -width, width, width) & picture));
        Charge(covered + Units(DashCount(pen, length)) + path.elementCount());
        // The background colour goes down as a solid line first, and the dashes drawn over it
        // leave it showing in the gaps.
        if (pen.style() != Qt::SolidLine && CurrentState().opaqueBk) {
            QPen gaps = pen;
            gaps.setStyle(Qt::SolidLine);
            gaps.setColor(CurrentState().bkColor);
            painter_.strokePath(path, gaps);
        }
        painter_.strokePath(path, pen);
    }
}

}  // namespace heightconv::metafile
