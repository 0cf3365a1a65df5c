#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "maps/georeference.h"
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

// The band read unless another is chosen, and the sample that nodata cells become.
inline constexpr int kDefaultBand = 1;
inline constexpr std::uint16_t kDefaultNodataSample = 0;

// How a raster read through GDAL becomes a map.
struct RasterChoices {
    int band = kDefaultBand;  // counted from 1, as GDAL counts, to kMostBands
    ScaleChoice scale;
    std::optional<std::uint16_t> nodataSample;  // for nodata cells and NaN (kDefaultNodataSample)
    bool firstBlockOnly = false;                // the map is the top-left 256 x 256 cells (convert)
    // The one driver to open it with, by GDAL's short name ("SRTMHGT"), or "" for any.
    std::string driver;
    // The path is standard input's copy, which has no name of its own: with a driver, GDAL reads
    // it under a name that driver accepts (SRTMHGT knows its tiles by their names only).
    bool standardInput = false;
    bool fillVoids = false;  // nodata cells and NaN filled first, as gdal_fillnodata does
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
    // Where its cells lie, and its band's nodata value as the raster declares it (NaN too).
    virtual Georeference Georeferencing() const = 0;
    virtual std::optional<double> DeclaredNodata() const = 0;
};

// Rasters are opened by OpenRasterMap (gdal_loader.h), through the GDAL module.

// How far from a valid cell --fill-voids fills a void, in cells: GDALFillNodata's search
// distance, the default of gdal_fillnodata. Voids farther from every valid cell stay voids.
inline constexpr int kVoidFillDistance = 100;

// The most bands a raster may be read from.
inline constexpr int kMostBands = 65535;

}  // namespace heightconv::maps
