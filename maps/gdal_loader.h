#pragma once

#include <memory>
#include <string>

#include "maps/gdal_map_reader.h"
#include "maps/map_writer.h"

// The program's side of the GDAL module (gdal_module.h): these load the module on first use and
// call into it. Throws Error when the module cannot be loaded or is of another build.
namespace heightconv::maps {

// Opens the raster and, when the choices need them, makes the first pass for --scale auto or
// for the range that a refusal names. Throws Error: a file GDAL cannot open (with GDAL's reason),
// no band or not that band, complex values, a side above 2^20, values that need a scale without
// one, a scale for picture levels.
std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string& path,
                                               const RasterChoices& choices);

// A GeoTIFF written through GDAL: one band of UInt16 samples or Byte levels, in 256 x 256 tiles
// compressed with DEFLATE by `threads` threads, a BigTIFF when it may not fit a classic TIFF. It
// is made beside its name and renamed over it when whole, as every output is.
std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string& path, int width, int height,
                                                bool samples, int threads);

}  // namespace heightconv::maps
