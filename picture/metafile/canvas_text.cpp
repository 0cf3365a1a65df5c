// Text in the selected font, aligned on its reference point and turned with the world.

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {
namespace {

constexpr double kMaxFontPixels = 2048;
constexpr double kDefaultFontPixels = 16;
// LOGFONT weights: FW_DONTCARE picks the normal one; Qt takes 1 to 1000.
constexpr int kDefaultWeight = 400;
constexpr int kMinWeight = 1;
constexpr int kMaxWeight = 1000;
// A LOGFONT's Escapement counts tenths of a degree.
constexpr double kTenthsPerDegree = 10;

// The family text is drawn in. Qt keeps what it learns about every family it is asked for, so
// only installed families and a few common Windows ones go to it by name; any other face gets
// the generic family its LOGFONT names.
QString FontFamily(const Font& font) {
    static const QSet<QString> kNown = [] {
        const QStringList installed = QFontDatabase::families();
        QSet<QString> names(installed.begin(), installed.end());
        for (const char* name :
             {"Arial", "Helvetica", "Times New Roman", "Times", "Courier New", "Courier"}) {
            names.insert(QLatin1String(name));
        }
        return names;
    }();
    if (kNown.contains(font.face))
        return font.face;
    switch (font.pitchAndFamily >> kFamilyFontShift) {
        case FF_ROMAN:
            return QStringLiteral("Serif");
        case FF_MODERN:
            return QStringLiteral("Monospace");
        default:
            return QStringLiteral("Sans Serif");
    }
}

// Fonts need a GUI application; without one, text is left out.
bool HasFonts() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// How far the text starts left of its reference point, for a text `width` pixels wide.
double HorizontalOffset(unsigned align, double width) {
    switch (align & TA_CENTER) {
        case TA_CENTER:
            return -width / 2;
        case TA_RIGHT:
            return -width;
        default:
            return 0;
    }
}

// Where the baseline lies below the reference point.
double BaselineOffset(unsigned align, const QFontMetricsF& metrics) {
    switch (align & TA_BASELINE) {
        case TA_BASELINE:
            return 0;
        case TA_BOTTOM:
            return -metrics.descent();
        default:
            return metrics.ascent();
    }
}

}  // namespace

void Canvas::Text(QPointF reference, const QString& text, unsigned options,
                  const std::optional<QRectF>& rect, std::span<const double> advances) {
    Charge(text.size());
    if (inPath_)
        return;
    ApplyClip();
    const QTransform& to_image = ToImage();
    std::optional<QRect> box;
    if (rect)
        box = PixelRect(to_image.mapRect(*rect), image_.rect());
    if (box && (options & ETO_OPAQUE)) {
        Charge(Area(*box));
        painter_.fillRect(*box, CurrentState().bkColor);
    }

    const bool update_position = CurrentState().textAlign & TA_UPDATECP;
    const QPointF origin = Map(update_position ? CurrentState().position : reference);
    if (text.isEmpty() || !HasFonts() || !Drawable(QRectF(origin, QSizeF(0, 0))))
        return;

    const double x_scale = std::hypot(to_image.m11(), to_image.m12());
    const double y_scale = std::hypot(to_image.m21(), to_image.m22());
    const Font& logical = CurrentState().font;
    double pixels = logical.height == 0 ? kDefaultFontPixels : std::abs(logical.height) * y_scale;
    if (!(pixels >= 1))
        return;
    pixels = std::min(pixels, kMaxFontPixels);

    QFont font(FontFamily(logical));
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    if (logical.height > 0) {
        // A positive height is the whole cell, leading included, not the character height.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0) {
            font.setPixelSize(
                static_cast<int>(std::clamp(pixels * pixels / cell, 1.0, kMaxFontPixels)));
        }
    }
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp(logical.weight == 0 ? kDefaultWeight : logical.weight, kMinWeight, kMaxWeight)));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    const QFontMetricsF metrics(font);
    const double glyph_area = std::min<double>(metrics.height() * metrics.height(),
                                               double(image_.width()) * image_.height());
    Charge(Units(static_cast<double>(text.size()) * glyph_area));

    double width = metrics.horizontalAdvance(text);
    double reach = std::abs(width);
    if (!advances.empty()) {
        width = std::accumulate(advances.begin(), advances.end(), 0.0) * x_scale;
        reach = x_scale * std::accumulate(advances.begin(), advances.end(), 0.0,
                                          [](double sum, double a) { return sum + std::abs(a); });
    }
    // All of the text, however aligned and turned, lies within this distance of its origin.
    reach += std::abs(width) + metrics.height();
    if (!Drawable(QRectF(origin - QPointF(reach, reach), origin + QPointF(reach, reach))))
        return;
    const double x = HorizontalOffset(CurrentState().textAlign, width);
    const double y = BaselineOffset(CurrentState().textAlign, metrics);
    const QTransform& world = CurrentState().world;
    const double angle = -(logical.escapement / kTenthsPerDegree) +
                         std::atan2(world.m12(), world.m11()) * 180 / std::numbers::pi;

    painter_.save();
    if (box && (options & ETO_CLIPPED))
        painter_.setClipRect(*box, Qt::IntersectClip);
    painter_.translate(origin);
    painter_.rotate(angle);
    painter_.setFont(font);
    if (CurrentState().opaqueBk) {
        painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()),
                          CurrentState().bkColor);
    }
    painter_.setPen(CurrentState().textColor);
    if (advances.empty()) {
        painter_.drawText(QPointF(x, y), text);
    } else {
        double at = x;
        const qsizetype count = std::min<qsizetype>(text.size(), advances.size());
        for (qsizetype i = 0; i < count; ++i) {
            painter_.drawText(QPointF(at, y), QString(text[i]));
            at += advances[i] * x_scale;
        }
    }
    painter_.restore();
    if (update_position && x_scale > 0)
        CurrentState().position.rx() += width / x_scale;
}

}  // namespace heightconv::metafile
