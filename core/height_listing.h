#pragma once

#include <string>

#include "file_io.h"
#include "height_store.h"

namespace heightconv {

// One line "x=<x> y=<y> height=<level>\r\n" per cell, x outer and y inner.
std::string HeightListingText(const LevelGrid& heightmap);

// Writes the height listing to `path`: in place (creating or emptying the file) by default.
void WriteHeightListing(const HeightStore& store, const std::string& path,
                        WriteMode mode = WriteMode::kInPlace);

}  // namespace heightconv
