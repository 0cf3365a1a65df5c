#pragma once

#include <string>

#include "core/file_io.h"
#include "core/height_store.h"

namespace heightconv {

// One line "x=<x> y=<y> height=<level>\r\n" per cell, x outer and y inner.
std::string HeightListingText(const LevelGrid& heightmap);

// Creates or empties the file at `path` and writes the height listing into it.
void WriteHeightListing(const HeightStore& store, const std::string& path);
// The same, written the way `mode` says.
void WriteHeightListing(const HeightStore& store, const std::string& path, WriteMode mode);

}  // namespace heightconv
