#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixtures.h"

// Rasters written at test time through GDAL's own drivers, for the tests of the GDAL reader.
namespace heightconv::cli_testing {

// The value of cell (x, y) of a band.
using CellValue = std::function<double(int x, int y)>;

struct RasterContent {
    std::string driver = "GTiff";  // GDAL's name of the format written
    std::string type = "UInt16";   // GDAL's name of the bands' data type
    int width = 0;
    int height = 0;
    std::vector<CellValue> bands;        // one per band
    std::optional<double> nodata{};      // of every band
    std::vector<std::string> options{};  // the driver's creation options, such as "TILED=YES"
    // Where cell (0, 0) lies and how large a cell is, as GDAL's geotransform.
    std::array<double, 6> geoTransform{0, 1, 0, 0, 0, -1};
    std::string crs{};  // as GDAL takes a user's, such as "EPSG:4326"; none when empty
};

// Writes the raster: made in memory, then copied by the driver. False, with GDAL's reason on
// stderr, when it cannot.
bool WriteRaster(const std::string& path, const RasterContent& content);

// A GeoTIFF made without writing a pixel: every block sparse (read as 0), so that the file
// stays small whatever its size. With `statistics`, GDAL's statistics of every band (least and
// greatest) are stored in the file. False, with GDAL's reason on stderr, when it cannot.
bool WriteSparseTiff(const std::string& path, const std::string& type, int width, int height,
                     int bands, const std::vector<std::string>& options,
                     std::optional<std::pair<double, double>> statistics = std::nullopt);

// A VRT of `sources` side by side as their geotransforms place them, as gdalbuildvrt makes it.
bool WriteVrt(const std::string& path, const std::vector<std::string>& sources);

// How GDAL finds the file laid out: its first band's block size and compression, such as
// "128x64 DEFLATE" or "600x6 uncompressed", so that a test knows what its fixture exercises.
std::string RasterLayout(const std::string& path);

// Little-endian samples of a width x height map, row by row.
std::string RawRows(int width, int height, const std::function<std::uint16_t(int, int)>& sample);

// "heightconv-cli tiles INPUT FOLDER --quiet OPTIONS", expected to succeed in silence, and the
// files it made.
std::map<std::string, std::string> Tiled(const Scratch& scratch, const std::string& input,
                                         const std::string& folder,
                                         const std::vector<std::string>& options);

}  // namespace heightconv::cli_testing
