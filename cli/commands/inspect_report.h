#pragma once

#include <string>

#include "cli/commands/plane_analysis.h"
#include "core/height_store.h"

namespace heightconv::cli {

// The report of `inspect` for the file at `path`.
std::string InspectReport(const std::string& path, const HeightStore& store,
                          const PlaneAnalysis& analysis);

}  // namespace heightconv::cli
