#pragma once

#include <cstdint>
#include <functional>

#include "cli/commands/plane_analysis.h"
#include "core/height_store.h"

namespace heightconv::cli {

// The upper heights of every file that one setting must give back together (the blocks of a
// map), asked for only when a setting that would is to be named.
using HeightsOfAll = std::function<const HeightSet&()>;

// Whether the file's heights have values (samples of the raw rule, levels of the picture rule)
// to come from: throw Error unless the rule with this setting, and the header's own bytes, give
// the file back exactly: a header as conversions write it, every lower height its upper height less
// 32, and every upper height base + 8q with q in 0..1024 (raw rule) or (level - 256) x modifier
// with a whole level 0..255 (picture rule). The message names the first cell that does not fit and,
// when there is one, a setting that would: for the file alone, or with `all`, for every file
// whose heights it gives.
void CheckSamplesForHeights(const HeightStore& store, std::int32_t base,
                            const HeightsOfAll& all = {});
void CheckLevelsForHeights(const HeightStore& store, std::int32_t modifier,
                           const HeightsOfAll& all = {});

}  // namespace heightconv::cli
