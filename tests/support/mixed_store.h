#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/height_store.h"

namespace heightconv::testing {

// Levels and heights that differ from cell to cell, so misplaced data shows; the header of the
// window's start values.
std::unique_ptr<HeightStore> MixedStore();

std::string AsString(const std::vector<std::byte>& bytes);

}  // namespace heightconv::testing
