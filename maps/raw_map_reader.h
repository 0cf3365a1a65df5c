#pragma once

#include <memory>
#include <string>

#include "maps/map_reader.h"

namespace heightconv::maps {

// A raw file of width x height little-endian 16-bit samples, listed row by row (Rows: sample
// y * width + x) or column by column (Columns: sample x * height + y, as the window reads a
// block). Throws Error when the file cannot be opened or its length does not match the size.
std::unique_ptr<MapReader> OpenRawMap(const std::string& path, int width, int height,
                                      CellOrder order);

}  // namespace heightconv::maps
