#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "maps/georeference.h"
#include "maps/map_reader.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// How a raster read through GDAL becomes a map.
struct RasterChoices {
    int band = 1;  // counted from 1, as GDAL counts
    ScaleChoice scale;
    std::optional<std::uint16_t> nodataSample;  // for nodata cells and NaN (default 0)
    bool firstBlockOnly = false;                // the map is the top-left 256 x 256 cells (convert)
    bool fillVoids = false;  // nodata cells and NaN filled first, as gdal_fillnodata does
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

// Opens the raster and, when the choices need them, makes the first pass for --scale auto or
// for the range that a refusal names. Throws Error: a file GDAL cannot open (with GDAL's reason),
// no band or not that band, complex values, a side above 2^20, values that need a scale without
// one, a scale or a fill of voids for picture levels.
std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string& path,
                                               const RasterChoices& choices);

// How far from a valid cell --fill-voids fills a void, in cells: GDALFillNodata's search
// distance, the default of gdal_fillnodata. Voids farther from every valid cell stay voids.
inline constexpr int kVoidFillDistance = 100;

// The largest side of a raster, as of a raw map: no offset into a band can overflow.
inline constexpr int kMaxRasterSide = 1 << 20;

}  // namespace heightconv::maps
