#pragma once

#include <memory>
#include <string>

#include "maps/map_writer.h"

namespace heightconv::maps {

// A GeoTIFF written through GDAL: one band of UInt16 samples or Byte levels, in 256 x 256 tiles
// compressed with DEFLATE by `threads` threads, a BigTIFF when it may not fit a classic TIFF. It
// is made beside its name and renamed over it when whole, as every output is.
std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string& path, int width, int height,
                                                bool samples, int threads);

}  // namespace heightconv::maps
