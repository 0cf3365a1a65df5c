/*
 * Converts logical pens and brushes to Qt's by masking the packed pen style into line, cap and
 * join. The width is settled first because the dash pattern is measured in it. Styles without a
 * case of their own become solid lines, round caps, round joins or a plain fill.
 */
#include "picture/metafile/gdi_to_qt.h"

#include <algorithm>
#include <cmath>

#include "picture/bitmap/picture_limits.h"
#include "picture/metafile/metafile_dashes.h"

namespace heightconv::metafile {
namespace {

constexpr double kMaxPenWidth = 2.0 * kMaxMetafileSide;

Qt::PenStyle QtLineStyle(unsigned style) {
    switch (style & kPenLineStyleBits) {
        case PS_DASH:
            return Qt::DashLine;
        case PS_DOT:
        case PS_ALTERNATE:
            return Qt::DotLine;
        case PS_DASHDOT:
            return Qt::DashDotLine;
        case PS_DASHDOTDOT:
            return Qt::DashDotDotLine;
        // PS_USERSTYLE stays solid unless QtPen gets a usable dash pattern for it. PS_NULL also
        // ends here, so the caller has to leave such pens out, as PaintImagePath does.
        default:
            return Qt::SolidLine;
    }
}

Qt::PenCapStyle QtCap(unsigned style) {
    switch (style & kPenEndCapBits) {
        case PS_ENDCAP_SQUARE:
            return Qt::SquareCap;
        case PS_ENDCAP_FLAT:
            return Qt::FlatCap;
        default:
            return Qt::RoundCap;
    }
}

Qt::PenJoinStyle QtJoin(unsigned style) {
    switch (style & kPenJoinBits) {
        case PS_JOIN_BEVEL:
            return Qt::BevelJoin;
        case PS_JOIN_MITER:
            return Qt::MiterJoin;
        default:
            return Qt::RoundJoin;
    }
}

}  // namespace

QPen QtPen(const Pen& pen, double pixels_per_unit) {
    double width = pen.cosmetic || pen.width <= 0 ? 1 : pen.width * pixels_per_unit;
    // A width of 3 units at 0.25 pixels each gives 0.75 and is raised to 1; an infinite or NaN
    // product also becomes 1.
    width = std::isfinite(width) ? std::clamp(width, 1.0, kMaxPenWidth) : 1;
    QPen result(pen.color, width);
    result.setStyle(QtLineStyle(pen.style));
    if ((pen.style & kPenLineStyleBits) == PS_USERSTYLE) {
        if (const auto pattern =
                UserDashPattern(pen.dashes, pen.cosmetic ? 1 : pixels_per_unit, width)) {
            // This also switches the pen to Qt::CustomDashLine, which DashCount and the gap
            // painting look for.
            result.setDashPattern(*pattern);
        }
    }
    result.setCapStyle(QtCap(pen.style));
    result.setJoinStyle(QtJoin(pen.style));
    return result;
}

std::optional<QBrush> QtBrush(const Brush& brush) {
    switch (brush.style) {
        case BS_NULL:
            return std::nullopt;
        case BS_HATCHED: {
            // In HatchStyle order, HS_HORIZONTAL to HS_DIAGCROSS.
            constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                   Qt::FDiagPattern, Qt::BDiagPattern,
                                                   Qt::CrossPattern, Qt::DiagCrossPattern};
            // The bound keeps the index inside the array; larger hatch values fill solid.
            return QBrush(brush.color,
                          brush.hatch <= HS_DIAGCROSS ? kHatches[brush.hatch] : Qt::SolidPattern);
        }
        default:
            return brush.pattern.isNull() ? QBrush(brush.color) : QBrush(brush.pattern);
    }
}

}  // namespace heightconv::metafile
