#pragma once

#include <string>

#include "gdal_fixtures.h"

// Elevation models as a GIS user has them, made through GDAL at test time: their values, their
// voids and where they lie are known, so that what comes back can be checked cell by cell.
namespace heightconv::cli_testing {

// A Float32 model of 300 x 260 cells: values 500 + ((7x + 13y) mod 1000) / 2, except the least,
// 120.25 at (10, 10), and the greatest, 3100.75 at (250, 200), and nodata (-9999) wherever
// x y mod 53 is 7. All are exact in 32 bits.
inline constexpr int kModelWidth = 300;
inline constexpr int kModelHeight = 260;
inline constexpr double kModelNodata = -9999;
inline constexpr double kModelLeast = 120.25;
inline constexpr double kModelGreatest = 3100.75;
bool IsModelVoid(int x, int y);
double ModelHeight(int x, int y);  // the value, nodata included

// The model in EPSG:4326, a cell of 0.001 degrees from (6, 46.26), or in a projected system.
inline constexpr char kGeographicCrs[] = "EPSG:4326";
inline constexpr char kProjectedCrs[] = "EPSG:32632";  // WGS 84 / UTM zone 32N
RasterContent ModelRaster(const std::string& crs);

// An SRTM tile of 1,201 x 1,201 Int16 heights, (3x + 5y) mod 2000 + 100, with voids (-32768):
// a square of 240 cells whose middle lies farther than 100 cells from every valid cell, smaller
// squares across the edges of bands and pieces, and scattered cells.
inline constexpr int kTileSide = 1201;
inline constexpr double kTileVoid = -32768;
bool IsTileVoid(int x, int y);
double TileHeight(int x, int y);  // the value, voids included
RasterContent TileRaster();

}  // namespace heightconv::cli_testing
