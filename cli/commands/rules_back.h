#pragma once

#include <cstdint>

#include "core/height_store.h"

namespace heightconv::cli {

// Throw Error unless the rule with this setting, and the header's own bytes, give the file back
// exactly: a header as conversions write it, every lower height its upper height less 32, and
// every upper height base + 8q with q in 0..1024 (raw rule) or (level - 256) x modifier with a
// whole level 0..255 (picture rule). The message names the first cell that does not fit and,
// when there is one, a setting that would.
void CheckRawRuleBack(const HeightStore& store, std::int32_t base);
void CheckPictureRuleBack(const HeightStore& store, std::int32_t modifier);

}  // namespace heightconv::cli
