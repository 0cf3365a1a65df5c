#include "georeferenced_raster.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <limits>

namespace heightconv::cli_testing {

GeoRaster ReadGeoRaster(const std::string& path) {
    GDALAllRegister();
    GeoRaster raster;
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER));
    if (!dataset) {
        raster.failure = "GDAL cannot open " + path;
        return raster;
    }
    raster.width = dataset->GetRasterXSize();
    raster.height = dataset->GetRasterYSize();
    GDALRasterBand& band = *dataset->GetRasterBand(1);
    raster.type = GDALGetDataTypeName(band.GetRasterDataType());
    std::array<double, 6> transform{};
    if (dataset->GetGeoTransform(transform.data()) == CE_None)
        raster.transform = transform;
    if (const OGRSpatialReference* crs = dataset->GetSpatialRef()) {
        char* wkt = nullptr;
        crs->exportToWkt(&wkt);
        raster.crs = wkt != nullptr ? wkt : "";
        CPLFree(wkt);
    }
    int has_nodata = 0;
    const double nodata = band.GetNoDataValue(&has_nodata);
    if (has_nodata)
        raster.nodata = nodata;
    raster.values.resize(static_cast<std::size_t>(raster.width) * raster.height);
    if (band.RasterIO(GF_Read, 0, 0, raster.width, raster.height, raster.values.data(),
                      raster.width, raster.height, GDT_Float64, 0, 0, nullptr) != CE_None)
        raster.failure = "GDAL cannot read " + path;
    return raster;
}

bool SameCrs(const std::string& a, const std::string& b) {
    OGRSpatialReference first;
    OGRSpatialReference second;
    return first.importFromWkt(a.c_str()) == OGRERR_NONE &&
           second.SetFromUserInput(b.c_str()) == OGRERR_NONE && first.IsSame(&second);
}

std::vector<double> FilledByGdal(int width, int height, const std::vector<double>& values,
                                 const std::vector<bool>& valid, double distance) {
    GDALAllRegister();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDatasetUniquePtr target(memory->Create("", width, height, 1, GDT_Float32, nullptr));
    GDALDatasetUniquePtr mask(memory->Create("", width, height, 1, GDT_Byte, nullptr));
    std::vector<float> cells(values.size());
    std::vector<GByte> validity(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        cells[i] = valid[i] ? static_cast<float>(values[i]) : std::nanf("");
        validity[i] = valid[i] ? 255 : 0;
    }
    std::vector<double> filled(values.size(), std::numeric_limits<double>::quiet_NaN());
    if (target->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, width, height, cells.data(), width,
                                           height, GDT_Float32, 0, 0, nullptr) != CE_None ||
        mask->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, width, height, validity.data(), width,
                                         height, GDT_Byte, 0, 0, nullptr) != CE_None)
        return filled;
    CPLStringList options;
    options.AddString("TEMP_FILE_DRIVER=MEM");
    if (GDALFillNodata(target->GetRasterBand(1), mask->GetRasterBand(1), distance, 0, 0,
                       options.List(), nullptr, nullptr) != CE_None)
        return filled;
    if (target->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, width, height, filled.data(), width,
                                           height, GDT_Float64, 0, 0, nullptr) != CE_None)
        filled.assign(values.size(), std::numeric_limits<double>::quiet_NaN());
    return filled;
}

}  // namespace heightconv::cli_testing
