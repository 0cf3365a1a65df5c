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

// The font `logical` asks for at `y_scale` picture pixels per logical unit, or nullopt when its
// characters would be less than a pixel high.
std::optional<QFont> ChooseFont(const Font& logical, double y_scale) {
    double pixels = logical.height == 0 ? kDefaultFontPixels : std::abs(logical.height) * y_scale;
    if (!(pixels >= 1))
        return std::nullopt;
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
    return font;
}

// The work of drawing `count` characters: each a square as high as the font's cell, but none
// larger than the whole picture.
std::int64_t GlyphWork(qsizetype count, const QFontMetricsF& metrics, QSize picture) {
    const double glyph_area = std::min<double>(metrics.height() * metrics.height(),
                                               double(picture.width()) * picture.height());
    return Units(static_cast<double>(count) * glyph_area);
}

// A line of text laid out in picture pixels: `width` along its baseline (signed), and `reach`,
// a distance from its origin within which all of it lies, however aligned and turned.
struct TextExtent {
    double width;
    double reach;
};

// `advances` are the logical distances between character origins, or empty for the font's own.
TextExtent MeasureText(const QString& text, const QFontMetricsF& metrics,
                       std::span<const double> advances, double x_scale) {
    double width = metrics.horizontalAdvance(text);
    double reach = std::abs(width);
    if (!advances.empty()) {
        width = std::accumulate(advances.begin(), advances.end(), 0.0) * x_scale;
        reach = x_scale * std::accumulate(advances.begin(), advances.end(), 0.0,
                                          [](double sum, double a) { return sum + std::abs(a); });
    }
    reach += std::abs(width) + metrics.height();
    return {width, reach};
}

// What drawing a measured line needs beside the device context's colours and alignment.
struct TextLine {
    QPointF origin;  // the reference point, picture pixels
    QFont font;
    double width;                      // as measured
    std::span<const double> advances;  // as measured
    double xScale;                     // picture pixels per logical unit
};

// Draws the line turned by the font's escapement and the world transform, with the background
// behind it when the mode is opaque, and cut to `clip` when there is one.
void PaintText(QPainter& painter, const DcState& state, const QString& text, const TextLine& line,
               const std::optional<QRect>& clip) {
    const QFontMetricsF metrics(line.font);
    const double x = HorizontalOffset(state.textAlign, line.width);
    const double y = BaselineOffset(state.textAlign, metrics);
    const double angle = -(state.font.escapement / kTenthsPerDegree) +
                         std::atan2(state.world.m12(), state.world.m11()) * 180 / std::numbers::pi;

    painter.save();
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    painter.translate(line.origin);
    painter.rotate(angle);
    painter.setFont(line.font);
    if (state.opaqueBk)
        painter.fillRect(QRectF(x, y - metrics.ascent(), line.width, metrics.height()),
                         state.bkColor);
    painter.setPen(state.textColor);
    if (line.advances.empty()) {
        painter.drawText(QPointF(x, y), text);
    } else {
        double at = x;
        const qsizetype count = std::min<qsizetype>(text.size(), line.advances.size());
        for (qsizetype i = 0; i < count; ++i) {
            painter.drawText(QPointF(at, y), QString(text[i]));
            at += line.advances[i] * line.xScale;
        }
    }
    painter.restore();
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
    const std::optional<QFont> font = ChooseFont(CurrentState().font, y_scale);
    if (!font)
        return;
    const QFontMetricsF metrics(*font);
    Charge(GlyphWork(text.size(), metrics, image_.size()));
    const TextExtent extent = MeasureText(text, metrics, advances, x_scale);
    const QPointF reach(extent.reach, extent.reach);
    if (!Drawable(QRectF(origin - reach, origin + reach)))
        return;

    const std::optional<QRect> clip = box && (options & ETO_CLIPPED) ? box : std::nullopt;
    PaintText(painter_, CurrentState(), text, {origin, *font, extent.width, advances, x_scale},
              clip);
    if (update_position && x_scale > 0)
        CurrentState().position.rx() += extent.width / x_scale;
}

}  // namespace heightconv::metafile
