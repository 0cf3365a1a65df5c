#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace heightconv::cli_testing {

// A raster as GDAL reads it back: its first band's cells row by row, and how it is stored.
struct GdalRaster {
    std::string failure;  // empty when it was read
    int width = 0;
    int height = 0;
    int bands = 0;
    std::string type;  // "UInt16", "Byte"
    int blockWidth = 0;
    int blockHeight = 0;
    std::string compression;  // "DEFLATE", or "" for none
    std::string predictor;    // "2", or "" for none
    std::vector<std::uint16_t> cells;
};

GdalRaster ReadGdalRaster(const std::string& path);

// Whether this build reads and writes rasters: false where GDAL is not built in (Windows).
bool GdalIsBuiltIn();

}  // namespace heightconv::cli_testing
