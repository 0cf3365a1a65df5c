#pragma once

#include <QList>
#include <QPen>
#include <optional>
#include <span>

// The dash patterns of metafile pens as Qt draws them.
namespace heightconv::metafile {

// A pen's own dash and gap lengths (PS_USERSTYLE) in logical units, turned into Qt's pattern,
// which counts in pen widths. `pixels_per_unit` maps the lengths onto the picture and
// `pen_width` is the pen's width there. Nothing when the lengths cannot make visible dashes: no
// entries, a negative or non-finite one, or a whole pattern shorter than a pixel.
std::optional<QList<qreal>> UserDashPattern(std::span<const double> lengths, double pixels_per_unit,
                                            double pen_width);

// How many dashes stroking `length` pixels with `pen` draws: each costs work even where nothing
// shows.
double DashCount(const QPen& pen, double length);

}  // namespace heightconv::metafile
