#pragma once

#include <optional>

#include "maps/georeference.h"

namespace heightconv::maps {

// What a GeoTIFF's one band holds.
enum class GeoTiffCells {
    Levels,   // Byte picture levels
    Samples,  // UInt16 samples
    Heights,  // Float32 heights in the source's units
};

// How OpenGeoTiffMapWriter (gdal_loader.h) writes a GeoTIFF through the module.
struct GeoTiffSettings {
    GeoTiffCells cells = GeoTiffCells::Samples;
    int threads = 1;               // that compress its tiles
    Georeference georeference;     // written as far as it is known
    std::optional<double> nodata;  // the band's declared nodata value, if any
};

}  // namespace heightconv::maps
