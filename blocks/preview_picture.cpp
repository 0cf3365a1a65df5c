#include "blocks/preview_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "maps/png_writer.h"

namespace heightconv::blocks {
namespace {

constexpr int kRgbaBits = 8;
constexpr std::size_t kRgbaBytes = 4;
constexpr std::uint8_t kOpaque = 255;
constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kGridColour{24, 24, 24, kOpaque};

// How wide a map cell is in height units, for the slopes: terrain blocks rise tens of units
// from cell to cell, which this shows as hills rather than cliffs.
constexpr double kCellWidthInHeights = 32;
// Light from the north-west (x grows east, y south), 45 degrees above the horizon.
constexpr double kLightElevation = std::numbers::pi / 4;
const double kLightUp = std::sin(kLightElevation);
const double kLightAcross = -std::cos(kLightElevation) * std::numbers::sqrt2 / 2;  // west
const double kLightDown = -std::cos(kLightElevation) * std::numbers::sqrt2 / 2;    // north
// Of a pixel's brightness this much is ambient, the rest from the light, so that flat ground
// keeps the ramp's colour and slopes turned away still show theirs.
constexpr double kAmbient = 0.35;
constexpr double kLargestBrightness = 1.6;

// Low ground green, then sand, brown and snow white at the top.
struct RampStop {
    double at;
    double red, green, blue;
};
constexpr std::array<RampStop, 5> kRamp{{
    {0.00, 38, 115, 64},
    {0.30, 134, 176, 88},
    {0.55, 222, 204, 132},
    {0.80, 150, 104, 66},
    {1.00, 246, 246, 242},
}};

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The heights around a pixel, as the shading reads them. A neighbour beyond the picture is its
// nearest pixel on the edge, so that the edge is shaded as ground going on; one in a block not
// shown is, in turn, the neighbour across alone, the one down alone, or the pixel itself.
class Neighbourhood {
  public:
    explicit Neighbourhood(const PreviewCanvas& canvas) : canvas_(canvas) {}

    double At(int px, int py, int dx, int dy) const {
        const auto& plan = canvas_.Plan();
        const int nx = std::clamp(px + dx, 0, plan.Width() - 1);
        const int ny = std::clamp(py + dy, 0, plan.Height() - 1);
        for (const auto& [x, y] : {std::pair{nx, ny}, {nx, py}, {px, ny}}) {
            if (canvas_.Shown(x, y))
                return canvas_.HeightAt(x, y);
        }
        return canvas_.HeightAt(px, py);
    }

  private:
    const PreviewCanvas& canvas_;
};

// The brightness of a pixel from its slope (Horn's gradient over the 3 x 3 pixels around it),
// 1 on flat ground.
double Brightness(const Neighbourhood& around, int px, int py, double across, double down) {
    const auto h = [&](int dx, int dy) { return around.At(px, py, dx, dy); };
    const double east = h(1, -1) + 2 * h(1, 0) + h(1, 1);
    const double west = h(-1, -1) + 2 * h(-1, 0) + h(-1, 1);
    const double south = h(-1, 1) + 2 * h(0, 1) + h(1, 1);
    const double north = h(-1, -1) + 2 * h(0, -1) + h(1, -1);
    const double rise_x = (east - west) / (8 * across);
    const double rise_y = (south - north) / (8 * down);
    // The surface's normal (-rise_x, -rise_y, 1) against the light, over that on flat ground.
    const double lit = (-rise_x * kLightAcross - rise_y * kLightDown + kLightUp) /
                       std::sqrt(rise_x * rise_x + rise_y * rise_y + 1);
    const double light = std::max(lit, 0.0) / kLightUp;
    return std::min(kAmbient + (1 - kAmbient) * light, kLargestBrightness);
}

// Whether the pixel's cell lies in another block than that of the pixel left of it or above it.
bool OnBlockBorder(const PreviewPlan& plan, int px, int py) {
    return (px > 0 && plan.CellX(px) / kBlockSize != plan.CellX(px - 1) / kBlockSize) ||
           (py > 0 && plan.CellY(py) / kBlockSize != plan.CellY(py - 1) / kBlockSize);
}

}  // namespace

Rgba RampColour(double height, std::int16_t least, std::int16_t greatest) {
    const double t = greatest > least ? (height - least) / (greatest - least) : 0;
    std::size_t stop = 1;
    while (stop + 1 < kRamp.size() && t > kRamp[stop].at)
        ++stop;
    const RampStop& low = kRamp[stop - 1];
    const RampStop& high = kRamp[stop];
    const double f = std::clamp((t - low.at) / (high.at - low.at), 0.0, 1.0);
    const auto mix = [f](double a, double b) { return Channel(a + (b - a) * f); };
    return {mix(low.red, high.red), mix(low.green, high.green), mix(low.blue, high.blue), kOpaque};
}

void WritePreviewPicture(PreviewCanvas& canvas, bool grid, OutputFile& file) {
    canvas.Settle();
    const PreviewPlan& plan = canvas.Plan();
    const std::int16_t least = canvas.Least();
    const std::int16_t greatest = canvas.Greatest();
    maps::PngWriter png(
        file, plan.Width(), plan.Height(), kRgbaBits, PNG_COLOR_TYPE_RGBA,
        {{kLeastHeightKey, std::to_string(least)}, {kGreatestHeightKey, std::to_string(greatest)}});
    // A pixel's neighbours lie as many cells away as it spans.
    const double across = kCellWidthInHeights * plan.MapWidth() / plan.Width();
    const double down = kCellWidthInHeights * plan.MapHeight() / plan.Height();
    const Neighbourhood around(canvas);
    std::vector<png_byte> row(static_cast<std::size_t>(plan.Width()) * kRgbaBytes);
    for (int py = 0; py < plan.Height(); ++py) {
        for (int px = 0; px < plan.Width(); ++px) {
            Rgba colour = kTransparent;
            if (canvas.Shown(px, py)) {
                if (grid && OnBlockBorder(plan, px, py)) {
                    colour = kGridColour;
                } else {
                    colour = RampColour(canvas.HeightAt(px, py), least, greatest);
                    const double brightness = Brightness(around, px, py, across, down);
                    for (std::size_t c = 0; c < 3; ++c)
                        colour[c] = Channel(colour[c] * brightness);
                }
            }
            std::copy(colour.begin(), colour.end(), row.begin() + px * kRgbaBytes);
        }
        png.WriteRow(row.data());
    }
    png.Finish();
}

}  // namespace heightconv::blocks
