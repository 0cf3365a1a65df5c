#include "picture/metafile/metafile_dashes.h"

#include <cmath>
#include <numeric>

namespace heightconv::metafile {
namespace {

// A pattern repeating in less than this many pixels could not show its gaps; it is drawn solid.
constexpr double kMinDashPeriodPixels = 1;
// Qt's standard styles repeat about every few pen widths.
constexpr double kStandardDashesPerWidth = 4;

}  // namespace

std::optional<QList<qreal>> UserDashPattern(std::span<const double> lengths, double pixels_per_unit,
                                            double pen_width) {
    if (lengths.empty() || !(pixels_per_unit > 0) || !std::isfinite(pixels_per_unit) ||
        !(pen_width > 0)) {
        return std::nullopt;
    }
    QList<qreal> pattern;
    // An odd count alternates dash and gap through two rounds, so Qt gets both.
    const int rounds = lengths.size() % 2 == 0 ? 1 : 2;
    pattern.reserve(static_cast<qsizetype>(lengths.size()) * rounds);
    for (int round = 0; round < rounds; ++round) {
        for (const double length : lengths) {
            const double widths = length * pixels_per_unit / pen_width;
            if (!(widths >= 0) || !std::isfinite(widths))
                return std::nullopt;
            pattern.append(widths);
        }
    }
    const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0) * pen_width;
    if (!(period >= kMinDashPeriodPixels * rounds))
        return std::nullopt;
    return pattern;
}

double DashCount(const QPen& pen, double length) {
    if (pen.style() == Qt::SolidLine || !(pen.widthF() > 0))
        return 0;
    if (pen.style() != Qt::CustomDashLine)
        return kStandardDashesPerWidth * length / pen.widthF();
    const QList<qreal> pattern = pen.dashPattern();
    const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0) * pen.widthF();
    return period > 0 ? length / period * static_cast<double>(pattern.size()) : 0;
}

}  // namespace heightconv::metafile
