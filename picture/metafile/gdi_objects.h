#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <variant>
#include <vector>

#include "picture/metafile/metafile_records.h"

// The graphics objects records create and select: pens, brushes and fonts, as logical values.
namespace heightconv::metafile {

struct Pen {
    unsigned style = PS_SOLID;  // PenStyle: line style with end cap and join
    double width = 0;           // logical units; 0 is one pixel
    bool cosmetic = true;
    QColor color = Qt::black;
    // PS_USERSTYLE: lengths of dash, gap, dash, ... in logical units (pixels for a cosmetic pen).
    std::vector<double> dashes;
};

struct Brush {
    unsigned style = BS_SOLID;  // BS_SOLID, BS_NULL or BS_HATCHED; patterns are kept as an image
    QColor color = Qt::white;
    unsigned hatch = HS_HORIZONTAL;
    QImage pattern;
};

struct Font {
    double height = 0;   // LOGFONT height: negative for the character height, 0 for a default
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    unsigned pitchAndFamily = 0;  // FamilyFont in the high nibble
    QString face;
};

// Palettes and regions take a slot in the object table but draw nothing here.
struct OtherObject {};

using GdiObject = std::variant<std::monostate, Pen, Brush, Font, OtherObject>;

// The style a LOGBRUSH keeps: pattern styles without their bitmap paint in the brush colour.
inline unsigned KeptBrushStyle(unsigned style) {
    return style == BS_NULL || style == BS_HATCHED ? style : unsigned{BS_SOLID};
}

// A brush painting with a bitmap, or grey when the bitmap could not be read.
inline Brush PatternBrush(const QImage& pattern) {
    return Brush{BS_SOLID, Qt::gray, HS_HORIZONTAL, pattern};
}

}  // namespace heightconv::metafile
