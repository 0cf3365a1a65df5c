#pragma once

#include <memory>
#include <optional>
#include <string>

#include "maps/georeference.h"
#include "maps/map_writer.h"

namespace heightconv::maps {

// What a GeoTIFF's one band holds.
enum class GeoTiffCells {
    Levels,   // Byte picture levels
    Samples,  // UInt16 samples
    Heights,  // Float32 heights in the source's units
};

struct GeoTiffSettings {
    GeoTiffCells cells = GeoTiffCells::Samples;
    int threads = 1;               // that compress its tiles
    Georeference georeference;     // written as far as it is known
    std::optional<double> nodata;  // the band's declared nodata value, if any
};

// A GeoTIFF written through GDAL: one band in 256 x 256 tiles compressed with DEFLATE by the
// settings' threads, a BigTIFF when it may not fit a classic TIFF, with the geotransform,
// coordinate system and nodata value the settings give. It is made beside its name and renamed
// over it when whole, as every output is. Throws Error, also for a coordinate system GDAL does
// not read.
std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string& path, int width, int height,
                                                const GeoTiffSettings& settings);

}  // namespace heightconv::maps
