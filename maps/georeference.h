#pragma once

#include <array>
#include <optional>
#include <string>

namespace heightconv::maps {

// Where a raster's cells lie on the ground, as GDAL keeps it: the geotransform (x of the left
// edge, cell width, row rotation, y of the top edge, column rotation, cell height, so that cell
// (x, y)'s top-left corner lies at (t0 + x t1 + y t2, t3 + x t4 + y t5)) and the coordinate
// system those numbers are in, as WKT.
using GeoTransform = std::array<double, 6>;

struct Georeference {
    std::optional<GeoTransform> transform;
    std::string crs;  // WKT, "" for none
};

}  // namespace heightconv::maps
