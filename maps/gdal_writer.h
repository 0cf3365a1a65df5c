#pragma once

#include <optional>

#include "core/map_cells.h"
#include "maps/georeference.h"

namespace heightconv::maps {

// How OpenGeoTiffMapWriter (gdal_loader.h) writes a GeoTIFF through the module.
struct GeoTiffSettings {
    CellValues values = CellValues::Samples;  // its one band of UInt16 samples or Byte levels
    // Instead, Float32 heights in the source's units, which a writer of heights makes of the
    // samples (unscaled_map_writer.h).
    bool heights = false;
    int threads = 1;               // that compress its tiles
    Georeference georeference;     // written as far as it is known
    std::optional<double> nodata;  // the band's declared nodata value, if any
};

}  // namespace heightconv::maps
