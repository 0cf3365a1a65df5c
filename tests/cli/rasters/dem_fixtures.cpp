#include "dem_fixtures.h"

namespace heightconv::cli_testing {
namespace {

constexpr double kModelCell = 0.001;
constexpr double kTileCell = 1.0 / 1200;

bool InSquare(int x, int y, int left, int top, int side) {
    return x >= left && x < left + side && y >= top && y < top + side;
}

}  // namespace

bool IsModelVoid(int x, int y) {
    return x * y % 53 == 7;
}

double ModelHeight(int x, int y) {
    if (IsModelVoid(x, y))
        return kModelNodata;
    if (x == 10 && y == 10)
        return kModelLeast;
    if (x == 250 && y == 200)
        return kModelGreatest;
    return 500 + (7 * x + 13 * y) % 1000 / 2.0;
}

RasterContent ModelRaster(const std::string& crs) {
    RasterContent content{"GTiff",      "Float32",     kModelWidth,
                          kModelHeight, {ModelHeight}, kModelNodata};
    content.geoTransform = {6, kModelCell, 0, 46.26, 0, -kModelCell};
    if (crs == kProjectedCrs)
        content.geoTransform = {500000, 30, 0, 5200000, 0, -30};
    content.crs = crs;
    return content;
}

bool IsTileVoid(int x, int y) {
    return InSquare(x, y, 500, 400, 240) || InSquare(x, y, 1010, 250, 30) ||
           InSquare(x, y, 0, 1190, 20) || (x * 7 + y * 3) % 401 == 0;
}

double TileHeight(int x, int y) {
    return IsTileVoid(x, y) ? kTileVoid : (3 * x + 5 * y) % 2000 + 100;
}

RasterContent TileRaster() {
    RasterContent content{"SRTMHGT", "Int16", kTileSide, kTileSide, {TileHeight}, kTileVoid};
    content.geoTransform = {7 - kTileCell / 2, kTileCell, 0, 47 + kTileCell / 2, 0, -kTileCell};
    content.crs = kGeographicCrs;
    return content;
}

}  // namespace heightconv::cli_testing
