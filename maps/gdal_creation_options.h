#pragma once

#include <string>
#include <utility>
#include <vector>

namespace heightconv::maps {

using CreationOptions = std::vector<std::pair<std::string, std::string>>;

// The GTiff creation options a GeoTIFF map is written with: tiles of 256 x 256 cells, DEFLATE
// with the horizontal predictor, compressed on `threads` threads, then `user`'s (--co), each
// replacing the writer's own of the same name. The predictor is left out when the user's
// compression takes none, unless the user gives one. Throws Error, before anything is written,
// for a name the GTiff driver does not know, for one that would write a file beside the GeoTIFF,
// and for a value the driver refuses, naming the option.
CreationOptions GeoTiffCreationOptions(int threads, const CreationOptions& user);

// NAME=VALUE texts, as GDAL takes them.
std::vector<std::string> CreationOptionTexts(const CreationOptions& options);

}  // namespace heightconv::maps
