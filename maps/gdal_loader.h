#pragma once

#include <memory>
#include <string>

#include "maps/gdal_map_reader.h"
#include "maps/gdal_writer.h"
#include "maps/map_writer.h"

// The program's side of the GDAL module (gdal_module.h): these load the module on first use and
// call into it. Throws Error when the module cannot be loaded or is of another build.
namespace heightconv::maps {

// Opens the raster under the rules of its trust (gdal_open_policy.h) and makes the first pass
// for --scale auto. Values that need a scale without one are refused with a range that costs
// one block at most: GDAL's statistics stored with the raster, else its first block. Throws
// Error: a file GDAL cannot open (with GDAL's reason) or is not let to, no band or not that
// band, complex values, a side above 2^20, values that need a scale without one, a scale or a
// fill of voids for picture levels.
std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string& path,
                                               const RasterChoices& choices);

// A GeoTIFF written through GDAL: one band in 256 x 256 tiles compressed with DEFLATE by the
// settings' threads, a BigTIFF when it may not fit a classic TIFF, with the geotransform,
// coordinate system and nodata value the settings give. It is made beside its name and renamed
// over it when whole, as every output is. Throws Error, also for a coordinate system GDAL does
// not read.
std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string& path, int width, int height,
                                                const GeoTiffSettings& settings);

// A coordinate system given as WKT in the form Esri's .prj files hold it (WKT1 in Esri's
// names, on one line), as GDAL's drivers write a .prj. Throws Error for a text GDAL does not
// read as a coordinate system.
std::string EsriProjectionText(const std::string& wkt);

}  // namespace heightconv::maps
