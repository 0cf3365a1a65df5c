#include "gdal_raster.h"

#include <cpl_conv.h>
#include <gdal.h>

namespace heightconv::cli_testing {

GdalRaster ReadGdalRaster(const std::string& path) {
    GDALAllRegister();
    GdalRaster raster;
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    if (dataset == nullptr) {
        raster.failure = "GDAL cannot open " + path;
        return raster;
    }
    raster.width = GDALGetRasterXSize(dataset);
    raster.height = GDALGetRasterYSize(dataset);
    raster.bands = GDALGetRasterCount(dataset);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    raster.type = GDALGetDataTypeName(GDALGetRasterDataType(band));
    GDALGetBlockSize(band, &raster.blockWidth, &raster.blockHeight);
    if (const char* compression = GDALGetMetadataItem(dataset, "COMPRESSION", "IMAGE_STRUCTURE")) {
        raster.compression = compression;
    }
    if (const char* predictor = GDALGetMetadataItem(dataset, "PREDICTOR", "IMAGE_STRUCTURE"))
        raster.predictor = predictor;
    raster.cells.resize(static_cast<std::size_t>(raster.width) * raster.height);
    if (GDALRasterIO(band, GF_Read, 0, 0, raster.width, raster.height, raster.cells.data(),
                     raster.width, raster.height, GDT_UInt16, 0, 0) != CE_None) {
        raster.failure = "GDAL cannot read " + path;
    }
    GDALClose(dataset);
    return raster;
}

bool GdalIsBuiltIn() {
    return true;
}

}  // namespace heightconv::cli_testing
