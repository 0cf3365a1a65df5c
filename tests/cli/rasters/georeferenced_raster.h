#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// What GDAL reads of a raster's place on the ground and of its values, for the tests of what
// the program writes.
namespace heightconv::cli_testing {

struct GeoRaster {
    std::string failure;  // empty when it was read
    int width = 0;
    int height = 0;
    std::string type;  // "Float32", "UInt16"
    std::optional<std::array<double, 6>> transform;
    std::string crs;  // WKT, "" for none
    std::optional<double> nodata;
    std::vector<double> values;  // the first band's, row by row
};

GeoRaster ReadGeoRaster(const std::string& path);

// Whether two coordinate systems are the same as GDAL compares them; `b` may be any text GDAL
// takes from a user ("EPSG:4326", an Esri .prj).
bool SameCrs(const std::string& a, const std::string& b);

// GDAL's GDALFillNodata over the whole of a width x height map of `values` row by row, its
// cells where `valid` is false filled from the valid ones within `distance` cells, as the
// program's --fill-voids promises to: the values after the fill, NaN where none reached.
std::vector<double> FilledByGdal(int width, int height, const std::vector<double>& values,
                                 const std::vector<bool>& valid, double distance);

}  // namespace heightconv::cli_testing
