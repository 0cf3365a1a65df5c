#pragma once

#include <optional>
#include <string>

#include "maps/map_band.h"
#include "maps/sample_scale.h"

namespace heightconv::cli {

// What the summary of tiles adds about the values it scaled: the height step one sample, and
// one height step of the blocks (64 samples, 8 height units), stand for in the input's units,
// the cells --scale clamped below LEAST and above GREATEST, and the nodata cells, as in
// "; --scale -100 16283.75: a sample is 0.25, a height step 16; 12 cells clamped below, 3 above;
// 40 nodata cells". Empty without a scale or nodata cells. `void_fill_distance`, when set, says
// that the nodata cells left were voids that far from every valid cell.
std::string ScaleSummary(const std::optional<maps::SampleScale>& scale,
                         const maps::CellCounts& cells, std::optional<int> void_fill_distance);

// The height one sample stands for: (GREATEST - LEAST) / 65535.
double SampleStep(const maps::SampleScale& scale);

}  // namespace heightconv::cli
