#pragma once

#include <functional>
#include <memory>
#include <string>

#include "maps/map_reader.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

using MapOpener = std::function<std::unique_ptr<MapReader>()>;

// The map that `open` gives, its samples scaled by --scale: the range given, or for auto the
// least and greatest sample of a first pass over a map that `open` gives first (a reader that
// decodes its file from the start is spent by that pass). Without a scale, the map as it is.
// Throws Error for picture levels with a scale, and when auto finds no range.
std::unique_ptr<MapReader> OpenScaledMap(const MapOpener& open, const ScaleChoice& scale);

// The least and greatest sample of a map of samples, every band read.
ValueRange SampleRangeOf(MapReader& map);

// The least and greatest of a raw file's little-endian samples, all of them (an odd last byte is
// no sample). Throws Error.
ValueRange SampleRangeOfRawFile(const std::string& path);

}  // namespace heightconv::maps
