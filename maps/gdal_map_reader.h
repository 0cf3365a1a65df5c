#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "maps/map_reader.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// How far a raster file is trusted, from the command line.
struct RasterTrust {
    // --format gdal: any of GDAL's drivers of local rasters, whatever the name says, except
    // those of formats whose files name other files to read as pixels.
    bool anyLocalDriver = false;
    // --trust-raster: any driver, a VRT's raw bands and any of its local sources, no bound on
    // the memory of a block. Still no network.
    bool trusted = false;
};

// How a raster read through GDAL becomes a map.
struct RasterChoices {
    int band = 1;  // counted from 1, as GDAL counts
    ScaleChoice scale;
    std::optional<std::uint16_t> nodataSample;  // for nodata cells and NaN (default 0)
    bool firstBlockOnly = false;                // the map is the top-left 256 x 256 cells (convert)
    RasterTrust trust;
};

// A raster's first band (or another) as a map, its georeferencing ignored: the pixel grid is the
// map. UInt16 values are samples as they are, Byte values picture levels; every other real type
// needs a scale. Bands of 256 rows are read through RasterIO, each worker from a dataset of its
// own, so that workers read and decode at once.
class RasterMapReader : public MapReader {
  public:
    // The raster's own size; Width() and Height() are the first block's with firstBlockOnly.
    virtual int RasterWidth() const = 0;
    virtual int RasterHeight() const = 0;
};

// Opens the raster under the rules of its trust (gdal_open_policy.h) and makes the first pass
// for --scale auto. Values that need a scale without one are refused with a range that costs
// one block at most: GDAL's statistics stored with the raster, else its first block. Throws
// Error: a file GDAL cannot open (with GDAL's reason) or is not let to, no band or not that
// band, complex values, a side above 2^20, values that need a scale without one, a scale for
// picture levels.
std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string& path,
                                               const RasterChoices& choices);

// The largest side of a raster, as of a raw map: no offset into a band can overflow.
inline constexpr int kMaxRasterSide = 1 << 20;

}  // namespace heightconv::maps
