#include "cli/commands/scale_summary.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "core/map_cells.h"

namespace heightconv::cli {
namespace {

constexpr int kSamplesPerHeightStep = 64;  // the raw rule keeps one sample in 64

std::string Number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The shortest text that reads back as the same number, as --scale can be given again.
std::string Shortest(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

std::string Cells(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

}  // namespace

double SampleStep(const maps::SampleScale& scale) {
    return (scale.greatest / 2 - scale.least / 2) / kLargestSample * 2;
}

std::string ScaleSummary(const std::optional<maps::SampleScale>& scale,
                         const maps::CellCounts& cells, std::optional<int> void_fill_distance) {
    std::string text;
    if (scale) {
        const double step = SampleStep(*scale);
        text += "; --scale " + Shortest(scale->least) + " " + Shortest(scale->greatest) +
                ": a sample is " + Number(step) + ", a height step " +
                Number(step * kSamplesPerHeightStep) + "; " + Cells(cells.clampedBelow) +
                " clamped below, " + std::to_string(cells.clampedAbove) + " above";
    }
    if (cells.nodata > 0) {
        text += "; " + Cells(cells.nodata) + " of nodata";
        if (void_fill_distance) {
            text += " (voids farther than " + std::to_string(*void_fill_distance) +
                    " cells from any valid cell)";
        }
    }
    return text;
}

}  // namespace heightconv::cli
