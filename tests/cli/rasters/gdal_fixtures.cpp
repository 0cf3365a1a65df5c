#include "gdal_fixtures.h"

#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <cstdio>
#include <mutex>

#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

void UseGdal() {
    // The drivers and the error handler are set up once per process. The quiet handler stops GDAL
    // from printing its own messages; the last one stays available to CPLGetLastErrorMsg.
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetErrorHandler(CPLQuietErrorHandler);
        GDALAllRegister();
    });
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool Failed(const std::string& what) {
    std::fprintf(stderr, "cannot write %s: %s\n", what.c_str(), CPLGetLastErrorMsg());
    return false;
}

}  // namespace

bool WriteRaster(const std::string& path, const RasterContent& content) {
    UseGdal();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(content.driver.c_str());
    const GDALDataType type = GDALGetDataTypeByName(content.type.c_str());
    if (memory == nullptr || driver == nullptr || type == GDT_Unknown)
        return Failed(path);
    const int band_count = static_cast<int>(content.bands.size());
    GDALDatasetUniquePtr made(
        memory->Create("", content.width, content.height, band_count, type, nullptr));
    if (!made)
        return Failed(path);
    auto transform = content.geoTransform;
    made->SetGeoTransform(transform.data());
    if (!content.crs.empty()) {
        OGRSpatialReference crs;
        if (crs.SetFromUserInput(content.crs.c_str()) != OGRERR_NONE ||
            made->SetSpatialRef(&crs) != CE_None)
            return Failed(path);
    }
    std::vector<double> row(static_cast<std::size_t>(content.width));
    for (int b = 0; b < band_count; ++b) {
        GDALRasterBand* band = made->GetRasterBand(b + 1);
        if (content.nodata)
            band->SetNoDataValue(*content.nodata);
        for (int y = 0; y < content.height; ++y) {
            for (int x = 0; x < content.width; ++x)
                row[static_cast<std::size_t>(x)] = content.bands[static_cast<std::size_t>(b)](x, y);
            if (band->RasterIO(GF_Write, 0, y, content.width, 1, row.data(), content.width, 1,
                               GDT_Float64, 0, 0, nullptr) != CE_None)
                return Failed(path);
        }
    }
    CPLStringList options;
    for (const std::string& option : content.options)
        options.AddString(option.c_str());
    GDALDatasetUniquePtr copy(
        driver->CreateCopy(path.c_str(), made.get(), TRUE, options.List(), nullptr, nullptr));
    return copy != nullptr || Failed(path);
}

bool WriteSparseTiff(const std::string& path, const std::string& type, int width, int height,
                     int bands, const std::vector<std::string>& options,
                     std::optional<std::pair<double, double>> statistics) {
    UseGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const GDALDataType data_type = GDALGetDataTypeByName(type.c_str());
    if (driver == nullptr || data_type == GDT_Unknown)
        return Failed(path);
    CPLStringList creation;
    creation.AddString("SPARSE_OK=YES");
    for (const std::string& option : options)
        creation.AddString(option.c_str());
    GDALDatasetUniquePtr made(
        driver->Create(path.c_str(), width, height, bands, data_type, creation.List()));
    if (!made)
        return Failed(path);
    if (statistics) {
        for (int b = 1; b <= bands; ++b) {
            const auto [least, greatest] = *statistics;
            made->GetRasterBand(b)->SetStatistics(least, greatest, (least + greatest) / 2, 1);
        }
    }
    made.reset();
    return true;
}

bool WriteVrt(const std::string& path, const std::vector<std::string>& sources) {
    UseGdal();
    // These pointers borrow from sources, which outlives the call.
    std::vector<const char*> names;
    for (const std::string& source : sources)
        names.push_back(source.c_str());
    int usage_error = 0;
    GDALDatasetH vrt = GDALBuildVRT(path.c_str(), static_cast<int>(names.size()), nullptr,
                                    names.data(), nullptr, &usage_error);
    if (vrt == nullptr)
        return Failed(path);
    // Closing the dataset is what writes the VRT to disk.
    GDALClose(vrt);
    return true;
}

std::string RasterLayout(const std::string& path) {
    UseGdal();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER));
    // The reason in angle brackets cannot be mistaken for a layout, and shows up in the comparison
    // that fails.
    if (!dataset)
        return "<" + std::string(CPLGetLastErrorMsg()) + ">";
    int width = 0;
    int height = 0;
    dataset->GetRasterBand(1)->GetBlockSize(&width, &height);
    const char* compression = dataset->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE");
    return std::to_string(width) + "x" + std::to_string(height) + " " +
           (compression ? compression : "uncompressed");
}

std::string RawRows(int width, int height, const std::function<std::uint16_t(int, int)>& sample) {
    std::string bytes;
    bytes.reserve(2 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t value = sample(x, y);
            // Low byte first whatever the machine's own order: 0x1234 becomes 34 12.
            bytes.push_back(static_cast<char>(value & 0xFF));
            bytes.push_back(static_cast<char>(value >> 8));
        }
    }
    return bytes;
}

std::map<std::string, std::string> Tiled(const Scratch& scratch, const std::string& input,
                                         const std::string& folder,
                                         const std::vector<std::string>& options) {
    std::vector<std::string> arguments{input, folder, "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = RunTiles(scratch, arguments);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A failed run
    // therefore goes on and may return an empty map.
    EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
    EXPECT_EQ(run.err, "");
    if (!scratch.Exists(folder))
        return {};
    return FilesIn(scratch.Path(folder));
}

}  // namespace heightconv::cli_testing
