/*
 * Maps logical coordinates to picture pixels and keeps the drawing state: pen, brush, font, modes
 * and saved copies. The world transform, map mode, origins and extents all live in that state, and
 * ToImage multiplies them into one matrix that it keeps for later calls. Setters that alter the
 * mapping report it through MappingChanged, and values they cannot use leave the state as it was.
 * The offset and scale methods work out a new value and pass it to the plain setters, so the same
 * checks apply.
 */
#include "picture/metafile/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/metafile/metafile_bounds.h"

namespace heightconv::metafile {
namespace {

// Millimetres per logical unit of the metric map modes, MM_LOMETRIC to MM_TWIPS.
constexpr double kMillimetresPerUnit[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};

}  // namespace

DeviceContext::DeviceContext(const QTransform& device_to_image, QSizeF device_per_mm,
                             bool fixed_viewport, QSize image_size)
    : deviceToImage_(device_to_image), devicePerMm_(device_per_mm), fixedViewport_(fixed_viewport) {
    // With a fixed viewport the window is always stretched over the whole image. SetMapMode and
    // the viewport setters then do nothing, while the window setters still work.
    if (fixedViewport_) {
        state_.mapMode = MM_ANISOTROPIC;
        state_.viewportExt = QSizeF(image_size);
    }
}

const QTransform& DeviceContext::ToImage() {
    if (!toImage_) {
        const DcState& dc = state_;
        double sx = 1;
        double sy = 1;
        // This range check also keeps the table index within its five entries. In MM_LOMETRIC at 4
        // device units per millimetre, sx is 0.4 and sy is -0.4.
        if (dc.mapMode >= MM_LOMETRIC && dc.mapMode <= MM_TWIPS) {
            // y grows upwards in the metric modes.
            const double millimetres = kMillimetresPerUnit[dc.mapMode - MM_LOMETRIC];
            sx = devicePerMm_.width() * millimetres;
            sy = -devicePerMm_.height() * millimetres;
        } else if (dc.mapMode == MM_ISOTROPIC || dc.mapMode == MM_ANISOTROPIC) {
            // The window extent is a divisor, which is why SetWindowExt refuses a zero side.
            sx = dc.viewportExt.width() / dc.windowExt.width();
            sy = dc.viewportExt.height() / dc.windowExt.height();
            if (dc.mapMode == MM_ISOTROPIC) {
                // Both axes take the smaller scale but keep their own signs, so a flipped axis
                // stays flipped: 3 and -2 become 2 and -2.
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
        }
        // The offset puts the window origin on the viewport origin. With scale 2, window origin 10
        // and viewport origin 50 it is 30, and 10 maps to 50.
        const QTransform page(sx, 0, 0, sy, dc.viewportOrg.x() - dc.windowOrg.x() * sx,
                              dc.viewportOrg.y() - dc.windowOrg.y() * sy);
        // Qt applies the left factor first, so a point goes through the world, then the page, then
        // the device.
        toImage_ = dc.world * page * deviceToImage_;
    }
    return *toImage_;
}

// The geometric mean of the two axis scales, so 2 by 8 gives 4. A result that is not finite
// becomes 0.
double DeviceContext::Scale() {
    const double scale = std::sqrt(std::abs(ToImage().determinant()));
    return std::isfinite(scale) ? scale : 0;
}

// --- Mapping ---------------------------------------------------------------------------------

void DeviceContext::SetMapMode(int mode) {
    if (fixedViewport_ || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    state_.mapMode = mode;
    MappingChanged();
}

void DeviceContext::SetWindowOrg(QPointF origin) {
    state_.windowOrg = origin;
    MappingChanged();
}

void DeviceContext::SetWindowExt(QSizeF extent) {
    // Extents count only in the isotropic and anisotropic modes, so the map mode has to be set
    // before them.
    if (state_.mapMode < MM_ISOTROPIC || extent.width() == 0 || extent.height() == 0)
        return;
    state_.windowExt = extent;
    MappingChanged();
}

void DeviceContext::SetViewportOrg(QPointF origin) {
    if (fixedViewport_)
        return;
    state_.viewportOrg = origin;
    MappingChanged();
}

void DeviceContext::SetViewportExt(QSizeF extent) {
    if (fixedViewport_ || state_.mapMode < MM_ISOTROPIC || extent.width() == 0 ||
        extent.height() == 0) {
        return;
    }
    state_.viewportExt = extent;
    MappingChanged();
}

void DeviceContext::OffsetWindowOrg(QPointF offset) {
    SetWindowOrg(state_.windowOrg + offset);
}

void DeviceContext::OffsetViewportOrg(QPointF offset) {
    SetViewportOrg(state_.viewportOrg + offset);
}

void DeviceContext::ScaleWindowExt(double x_num, double x_denom, double y_num, double y_denom) {
    if (x_denom == 0 || y_denom == 0)
        return;
    // A zero numerator gives a zero extent, which SetWindowExt then refuses.
    SetWindowExt(QSizeF(state_.windowExt.width() * x_num / x_denom,
                        state_.windowExt.height() * y_num / y_denom));
}

void DeviceContext::ScaleViewportExt(double x_num, double x_denom, double y_num, double y_denom) {
    if (x_denom == 0 || y_denom == 0)
        return;
    SetViewportExt(QSizeF(state_.viewportExt.width() * x_num / x_denom,
                          state_.viewportExt.height() * y_num / y_denom));
}

void DeviceContext::SetWorldTransform(const QTransform& transform) {
    if (!Finite(transform))
        return;
    state_.world = transform;
    MappingChanged();
}

void DeviceContext::ModifyWorldTransform(const QTransform& transform, unsigned mode) {
    QTransform world = state_.world;
    switch (mode) {
        case MWT_IDENTITY:
            world.reset();
            break;
        // On the left the new transform acts on points before the current world does; on the right
        // it acts after it.
        case MWT_LEFTMULTIPLY:
            world = transform * world;
            break;
        case MWT_RIGHTMULTIPLY:
            world = world * transform;
            break;
        case MWT_SET:
            world = transform;
            break;
        default:
            return;
    }
    // Going through the setter drops a product that has overflowed and keeps the old world.
    SetWorldTransform(world);
}

// --- Attributes and saved states -------------------------------------------------------------

void DeviceContext::SetBkMode(unsigned mode) {
    if (mode == TRANSPARENT || mode == OPAQUE)
        state_.opaqueBk = mode == OPAQUE;
}

void DeviceContext::SetPolyFillMode(unsigned mode) {
    if (mode == ALTERNATE || mode == WINDING)
        state_.fillRule = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void DeviceContext::Select(const GdiObject& object) {
    if (const auto* pen = std::get_if<Pen>(&object))
        state_.pen = *pen;
    if (const auto* brush = std::get_if<Brush>(&object))
        state_.brush = *brush;
    if (const auto* font = std::get_if<Font>(&object))
        state_.font = *font;
}

void DeviceContext::Save() {
    // Once the limit is reached, further saves are dropped.
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(state_);
}

bool DeviceContext::Restore(int which) {
    const auto count = static_cast<std::int64_t>(saved_.size());
    // Negative numbers count back from the newest state and positive ones up from the oldest,
    // starting at 1. With three saved, both -1 and 3 give index 2.
    const std::int64_t keep = which < 0 ? count + which : std::int64_t{which} - 1;
    if (which == 0 || keep < 0 || keep >= count)
        return false;
    state_ = saved_[keep];
    // Drops the restored state and those saved after it, so it has to follow the copy above.
    saved_.resize(keep);
    MappingChanged();
    return true;
}

}  // namespace heightconv::metafile
