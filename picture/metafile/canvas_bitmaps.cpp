// Block transfers: bitmaps laid onto the picture, and fills that stand in for them.

#include <algorithm>

#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {

void Canvas::DrawBitmap(const QImage& source, const QRectF& source_rect, const QRectF& target,
                        double opacity) {
    if (source.isNull() || inPath_)
        return;
    // Charged before the geometry is checked, so a bitmap that ends up drawing nothing still
    // counts.
    Charge(static_cast<std::int64_t>(source.width()) * source.height());
    // A negative target size passes and mirrors the bitmap; the negated test also turns away a NaN
    // source size.
    if (!(source_rect.width() > 0 && source_rect.height() > 0) || target.width() == 0 ||
        target.height() == 0) {
        return;
    }
    // Applied left to right: the source corner goes to the origin, is scaled, then moved to the
    // target. A source 10 wide on a target at x = 50, width -20, scales by -2, so its edges land
    // on 50 and 30.
    const QTransform place = QTransform::fromTranslate(-source_rect.x(), -source_rect.y()) *
                             QTransform::fromScale(target.width() / source_rect.width(),
                                                   target.height() / source_rect.height()) *
                             QTransform::fromTranslate(target.x(), target.y()) * ToImage();
    // Mapping only the part of the source that exists keeps the rest of the target untouched.
    const QRectF part = source_rect & QRectF(source.rect());
    const QRectF bounds = place.mapRect(part);
    if (part.isEmpty() || !Finite(place) || !Drawable(bounds))
        return;
    Charge(Area(bounds & QRectF(image_.rect())));
    ApplyClip();
    painter_.save();
    painter_.setTransform(place);
    painter_.setOpacity(std::clamp(opacity, 0.0, 1.0));
    // The same rectangle serves as target and source because the painter's transform already maps
    // source pixels to the image.
    painter_.drawImage(part, source, part);
    painter_.restore();
}

// Any other raster operation leaves the brush empty and draws nothing.
void Canvas::PatternBlt(const QRectF& target, std::uint32_t raster_op) {
    std::optional<Brush> brush;
    if (raster_op == PATCOPY)
        brush = CurrentState().brush;
    if (raster_op == BLACKNESS)
        brush = Brush{BS_SOLID, Qt::black, HS_HORIZONTAL, {}};
    if (raster_op == WHITENESS)
        brush = Brush{BS_SOLID, Qt::white, HS_HORIZONTAL, {}};
    if (brush)
        FillRects(std::span(&target, 1), brush);
}

}  // namespace heightconv::metafile
