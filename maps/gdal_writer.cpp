#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/temporary_file.h"
#include "maps/gdal_library.h"
#include "maps/gdal_module.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr char kDriverName[] = "GTiff";
constexpr char kTileSide[] = "256";  // one tile row per strip of blocks

// GDAL's failures, kept instead of printed: the last one is reported.
struct GdalFailures {
    std::string last;
};

void CPL_STDCALL KeepFailure(CPLErr kind, CPLErrorNum, const char* message) {
    auto* failures = static_cast<GdalFailures*>(CPLGetErrorHandlerUserData());
    if (failures != nullptr && kind >= CE_Failure && message != nullptr)
        failures->last = message;
}

GDALDataType TypeOf(const GeoTiffSettings& settings) {
    if (settings.heights)
        return GDT_Float32;
    return settings.values == CellValues::Samples ? GDT_UInt16 : GDT_Byte;
}

class GeoTiffMapWriter : public MapWriter {
  public:
    GeoTiffMapWriter(const std::string& path, int width, int height,
                     const GeoTiffSettings& settings)
        : path_(path), type_(TypeOf(settings)), width_(width) {
        CPLPushErrorHandlerEx(KeepFailure, &failures_);
        try {
            Open(width, height, settings.threads);
            Describe(settings);
        } catch (...) {
            Drop();
            throw;
        }
    }

    ~GeoTiffMapWriter() override { Drop(); }

    void WriteStrip(const MapStrip& strip) override {
        const void* cells = strip.heights != nullptr   ? static_cast<const void*>(strip.heights)
                            : strip.samples != nullptr ? static_cast<const void*>(strip.samples)
                                                       : static_cast<const void*>(strip.levels);
        GDALRasterBandH band = GDALGetRasterBand(dataset_, 1);
        if (GDALRasterIO(band, GF_Write, 0, strip.firstRow, width_, strip.rows,
                         const_cast<void*>(cells), width_, strip.rows, type_, 0, 0) != CE_None) {
            Fail();
        }
        GDALFlushCache(dataset_);
        if (!failures_.last.empty())
            Fail();
    }

    void Finish() override {
        GDALClose(dataset_);
        dataset_ = nullptr;
        if (!failures_.last.empty())
            Fail();
        const int error_number = MoveTemporaryFileOver(temporaryPath_, destination_);
        temporaryPath_.clear();
        if (error_number != 0)
            throw Error(FileErrorMessage(error_number, false, path_));
    }

  private:
    void Open(int width, int height, int threads) {
        // GDAL keeps written tiles in its cache until it is full: the cache is kept small (unless
        // the user set GDAL_CACHEMAX) and each strip is flushed.
        UseGdal();
        // No side file of "auxiliary" metadata beside the output.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        GDALDriverH driver = GDALGetDriverByName(kDriverName);
        if (driver == nullptr)
            throw Error(messages::GdalCannotWrite("no GTiff driver"));
        // GDAL opens the file by its name: the temporary name, which a signal removes.
        destination_ = LookAtDestination(path_);
        const int fd = CreateTemporaryFileBeside(destination_, temporaryPath_);
        if (fd < 0) {
            const int error_number = errno;
            throw Error(FileErrorMessage(error_number, false, path_));
        }
        ::close(fd);
        const std::vector<std::string> settings{
            "TILED=YES",
            std::string("BLOCKXSIZE=") + kTileSide,
            std::string("BLOCKYSIZE=") + kTileSide,
            "COMPRESS=DEFLATE",
            "PREDICTOR=2",  // neighbours' differences, which compress far better for terrain
            "BIGTIFF=IF_SAFER",
            "NUM_THREADS=" + std::to_string(threads),
        };
        std::vector<char*> options;
        for (const std::string& setting : settings)
            options.push_back(const_cast<char*>(setting.c_str()));
        options.push_back(nullptr);
        dataset_ =
            GDALCreate(driver, temporaryPath_.c_str(), width, height, 1, type_, options.data());
        if (dataset_ == nullptr)
            Fail();
    }

    // Where the cells lie and which of them are nodata, as far as the settings know.
    void Describe(const GeoTiffSettings& settings) {
        const Georeference& georeference = settings.georeference;
        if (georeference.transform) {
            GeoTransform transform = *georeference.transform;
            if (GDALSetGeoTransform(dataset_, transform.data()) != CE_None)
                Fail();
        }
        if (!georeference.crs.empty()) {
            OGRSpatialReferenceH crs = OSRNewSpatialReference(nullptr);
            char* text = const_cast<char*>(georeference.crs.c_str());
            const bool read = OSRImportFromWkt(crs, &text) == OGRERR_NONE;
            const bool set = read && GDALSetSpatialRef(dataset_, crs) == CE_None;
            OSRDestroySpatialReference(crs);
            if (!read)
                throw Error(messages::kCrsNotRead);
            if (!set)
                Fail();
        }
        if (settings.nodata &&
            GDALSetRasterNoDataValue(GDALGetRasterBand(dataset_, 1), *settings.nodata) != CE_None)
            Fail();
    }

    [[noreturn]] void Fail() {
        const std::string detail = failures_.last.empty() ? "unknown failure" : failures_.last;
        throw Error(messages::GdalCannotWrite(detail));
    }

    // Closes and removes what was made, and gives back the handler of GDAL's failures.
    void Drop() {
        if (dataset_ != nullptr)
            GDALClose(dataset_);
        dataset_ = nullptr;
        if (!temporaryPath_.empty())
            RemoveTemporaryFile(temporaryPath_);
        temporaryPath_.clear();
        if (handlerPushed_) {
            CPLPopErrorHandler();
            handlerPushed_ = false;
        }
    }

    std::string path_;
    Destination destination_;
    std::string temporaryPath_;
    GDALDataType type_;
    int width_;
    GdalFailures failures_;
    GDALDatasetH dataset_ = nullptr;
    bool handlerPushed_ = true;
};

}  // namespace

std::unique_ptr<MapWriter> OpenGeoTiffMapWriterWithGdal(const std::string& path, int width,
                                                        int height,
                                                        const GeoTiffSettings& settings) {
    return std::make_unique<GeoTiffMapWriter>(path, width, height, settings);
}

}  // namespace heightconv::maps
