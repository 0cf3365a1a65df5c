#pragma once

#include <memory>
#include <string>

#include "maps/map_reader.h"

namespace heightconv::maps {

// A bitmap opened whole by the window's own decoder, cut into blocks of picture levels.
std::unique_ptr<MapReader> OpenBitmapMap(const std::string& path);

// A PNG read band by band as it is decoded (an interlaced one is decoded whole first): 16-bit
// grey gives raw samples, anything of 8 bits or fewer picture levels.
std::unique_ptr<MapReader> OpenPngMap(const std::string& path);

}  // namespace heightconv::maps
