#pragma once

#include <string>
#include <string_view>

#include "maps/georeference.h"

namespace heightconv::maps {

// The files GDAL and GIS programs read beside a picture for its place on the ground.
inline constexpr char kPngWorldExtension[] = ".pgw";
inline constexpr char kBitmapWorldExtension[] = ".bpw";
inline constexpr char kProjectionExtension[] = ".prj";

// The path with its extension (what follows the last dot of its last part) replaced by
// `extension`, or `extension` added when it has none: "map.png" gives "map.pgw".
std::string PathWithExtension(const std::string& path, std::string_view extension);

// A world file as GDAL writes one (WORLDFILE=YES): the cell width, the two rotations and the
// cell height, then x and y of the centre of the top-left cell, each "%.10f" on a line of its own.
std::string WorldFileText(const GeoTransform& transform);

// Writes `text` to `path`, beside it first and renamed over it when whole. Throws Error.
void WriteSideFile(const std::string& path, const std::string& text);

}  // namespace heightconv::maps
