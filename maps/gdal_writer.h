#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // The user's GDAL creation options (NAME in capitals, VALUE), over the writer's own; each
    // NAME must be one of the GTiff driver's.
    std::vector<std::pair<std::string, std::string>> creationOptions;
};

}  // namespace heightconv::maps
