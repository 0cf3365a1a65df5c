// Without GDAL nothing reads a raster back; the tests that would are not built or not run.
#include "gdal_raster.h"

namespace heightconv::cli_testing {

GdalRaster ReadGdalRaster(const std::string& path) {
    GdalRaster raster;
    raster.failure = "no GDAL in this build to read " + path;
    return raster;
}

bool GdalIsBuiltIn() {
    return false;
}

}  // namespace heightconv::cli_testing
