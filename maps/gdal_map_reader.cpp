#include "maps/gdal_map_reader.h"

#include <fcntl.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "maps/gdal_library.h"
#include "maps/gdal_module.h"
#include "maps/gdal_standard_input.h"
#include "maps/gdal_void_fill.h"

namespace heightconv::maps {
namespace {

// Values that need a scale are read this many bytes of doubles at a time (at least one row).
constexpr std::size_t kValueChunkBytes = std::size_t{2} << 20;
constexpr char kSrtmExtension[] = ".hgt";
constexpr char kVirtualFilePrefix[] = "/vsi";
// GDAL's metadata of a container: where the name of its first raster is.
constexpr char kSubdatasets[] = "SUBDATASETS";
constexpr char kFirstSubdataset[] = "SUBDATASET_1_NAME";

// What a band's data type makes of its values.
enum class ValueKind {
    Levels,   // Byte: picture levels
    Samples,  // UInt16: samples as they are
    Values,   // any other real type: samples only through a scale
};

int ChunkRows(int width) {
    const std::size_t rows = kValueChunkBytes / (static_cast<std::size_t>(width) * sizeof(double));
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, kBlockSize));
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(
               end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// What GDAL's messages call standard input, whose copy has a name of the program's own.
constexpr char kStandardInputName[] = "standard input";

std::string WithoutPath(std::string reason, const std::string& path) {
    for (std::size_t at = reason.find(path); at != std::string::npos; at = reason.find(path, at))
        reason.replace(at, path.size(), kStandardInputName);
    return reason;
}

// A file that is missing or unreadable in the words the other readers use; otherwise GDAL's own
// reason (also for its virtual file systems and "DRIVER:file:part" names, which are no files).
std::string OpenFailure(const std::string& path, const RasterChoices& choices) {
    if (choices.standardInput) {
        const std::string message = messages::RasterNotOpened(WithoutPath(LastGdalError(), path));
        return choices.driver.empty() ? message + messages::kStandardInputNeedsDriver : message;
    }
    const std::string reason = LastGdalError();
    if (!path.starts_with(kVirtualFilePrefix) && path.find(':') == std::string::npos) {
        // Not waiting for a writer, should the path be a pipe.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return FileErrorMessage(errno, true, path);
        ::close(fd);
    }
    const std::string message = messages::RasterNotOpened(reason);
    const bool any_driver = choices.driver.empty();
    return any_driver && EndsWithNoCase(path, kSrtmExtension) ? message + messages::kHgtNameHint
                                                              : message;
}

// The raster at `path`, by the driver the choices name or by any.
GDALDatasetUniquePtr OpenDataset(const std::string& path, const RasterChoices& choices) {
    UseGdal();
    CPLErrorReset();
    const char* const only[] = {choices.driver.c_str(), nullptr};
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                          choices.driver.empty() ? nullptr : only));
    if (!dataset)
        throw Error(OpenFailure(path, choices));
    return dataset;
}

// Reads `rows` rows of `width` cells from `first_row` on into `buffer`, as `type`.
void ReadRows(GDALRasterBand& band, int first_row, int rows, int width, GDALDataType type,
              void* buffer) {
    CPLErrorReset();
    if (band.RasterIO(GF_Read, 0, first_row, width, rows, buffer, width, rows, type, 0, 0,
                      nullptr) != CE_None) {
        throw Error(messages::RasterNotRead(LastGdalError()));
    }
}

// The band's nodata value as its cells hold it, or none (a NaN nodata value adds nothing: NaN
// is nodata anyway).
std::optional<double> NodataOf(GDALRasterBand& band) {
    int has_nodata = 0;
    const double nodata = band.GetNoDataValue(&has_nodata);
    if (!has_nodata || std::isnan(nodata))
        return std::nullopt;
    if (band.GetRasterDataType() == GDT_Float32 && std::isfinite(nodata))
        return static_cast<double>(
            static_cast<float>(std::clamp<double>(nodata, -FLT_MAX, FLT_MAX)));
    return nodata;
}

// The dataset's geotransform and coordinate system, when it has them.
Georeference GeoreferenceOf(GDALDataset& dataset) {
    Georeference georeference;
    GeoTransform transform{};
    if (dataset.GetGeoTransform(transform.data()) == CE_None)
        georeference.transform = transform;
    if (const OGRSpatialReference* crs = dataset.GetSpatialRef()) {
        char* wkt = nullptr;
        const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
        if (crs->exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr)
            georeference.crs = wkt;
        CPLFree(wkt);
    }
    return georeference;
}

// The least and greatest valid value of the whole band: a first pass.
ValueRange ScanValues(GDALRasterBand& band, const SampleRule& rule) {
    const int width = band.GetXSize();
    const int height = band.GetYSize();
    const int chunk = ChunkRows(width);
    std::vector<double> values(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(width));
    ValueRange range;
    range.singlePrecision = band.GetRasterDataType() == GDT_Float32;
    for (int y = 0; y < height; y += chunk) {
        const int rows = std::min(chunk, height - y);
        ReadRows(band, y, rows, width, GDT_Float64, values.data());
        const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < cells; ++i) {
            if (rule.Holds(values[i]))
                range.Add(values[i]);
        }
    }
    return range;
}

// What the first open found, which every other open of the file must find again.
struct BandShape {
    int number = 1;
    int width = 0;
    int height = 0;
    GDALDataType type = GDT_Unknown;
};

// One worker's band, with its own dataset (GDAL's datasets are for one thread at a time) and
// room for values on their way to samples.
class GdalBand : public MapBand {
  public:
    GdalBand(bool holds_samples, int width, int height, std::size_t value_cells,
             GDALDatasetUniquePtr dataset)
        : MapBand(holds_samples, BandDirection::Rows, width, height),
          dataset_(std::move(dataset)),
          values_(value_cells) {}

    // The band of the worker's dataset, opened at its first read.
    GDALRasterBand& Raster(const std::string& path, const RasterChoices& choices,
                           const BandShape& shape) {
        if (!dataset_) {
            dataset_ = OpenDataset(path, choices);
            GDALRasterBand* band = shape.number <= dataset_->GetRasterCount()
                                       ? dataset_->GetRasterBand(shape.number)
                                       : nullptr;
            if (band == nullptr || band->GetXSize() != shape.width ||
                band->GetYSize() != shape.height || band->GetRasterDataType() != shape.type) {
                dataset_.reset();
                throw Error(messages::kRasterChanged);
            }
        }
        return *dataset_->GetRasterBand(shape.number);
    }
    double* Values() { return values_.data(); }

  private:
    GDALDatasetUniquePtr dataset_;
    std::vector<double> values_;
};

class GdalMapReader : public RasterMapReader {
  public:
    GdalMapReader(const std::string& path, const RasterChoices& choices)
        : named_(path, choices), choices_(choices), spare_(OpenDataset(named_.Path(), choices)) {
        const int band_count = spare_->GetRasterCount();
        if (band_count < 1) {
            const char* part = spare_->GetMetadataItem(kFirstSubdataset, kSubdatasets);
            throw Error(part ? messages::RasterInSubdatasets(part) : messages::kRasterWithoutBand);
        }
        if (choices.band < 1 || choices.band > band_count)
            throw Error(messages::RasterBandMissing(choices.band, band_count));
        GDALRasterBand& band = *spare_->GetRasterBand(choices.band);
        shape_ = {choices.band, band.GetXSize(), band.GetYSize(), band.GetRasterDataType()};
        if (shape_.width < 1 || shape_.height < 1 || shape_.width > kMaxRasterSide ||
            shape_.height > kMaxRasterSide) {
            throw Error(messages::RasterSizeRefused(shape_.width, shape_.height, kMaxRasterSide));
        }
        const char* type_name = GDALGetDataTypeName(shape_.type);
        if (shape_.type == GDT_Unknown || GDALDataTypeIsComplex(shape_.type))
            throw Error(messages::RasterValuesNotHeights(type_name ? type_name : "unknown"));
        kind_ = shape_.type == GDT_Byte     ? ValueKind::Levels
                : shape_.type == GDT_UInt16 ? ValueKind::Samples
                                            : ValueKind::Values;
        if (kind_ == ValueKind::Levels &&
            (choices.scale.mode != ScaleMode::None || choices.nodataSample))
            throw Error(messages::kLevelsNotScaled);
        if (kind_ == ValueKind::Levels && choices.fillVoids)
            throw Error(messages::kLevelsNotFilled);
        fillVoids_ = choices.fillVoids;
        georeference_ = GeoreferenceOf(*spare_);
        int has_nodata = 0;
        const double declared = band.GetNoDataValue(&has_nodata);
        if (has_nodata)
            declaredNodata_ = declared;
        rule_.nodata = NodataOf(band);
        rule_.nodataSample = choices.nodataSample.value_or(0);
        SetScale(band, choices.scale.mode, choices.scale.given, type_name);
        if (kind_ == ValueKind::Samples && (rule_.scale || rule_.nodata))
            table_ = MakeSampleTable(rule_);
        width_ = choices.firstBlockOnly ? std::min(shape_.width, kBlockSize) : shape_.width;
        height_ = choices.firstBlockOnly ? std::min(shape_.height, kBlockSize) : shape_.height;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int RasterWidth() const override { return shape_.width; }
    int RasterHeight() const override { return shape_.height; }
    Georeference Georeferencing() const override { return georeference_; }
    std::optional<double> DeclaredNodata() const override { return declaredNodata_; }
    std::optional<SampleScale> Scale() const override { return rule_.scale; }
    bool HoldsSamples() const override { return kind_ != ValueKind::Levels; }
    bool ReadsInOrder() const override { return false; }

    std::unique_ptr<MapBand> NewBand() const override {
        GDALDatasetUniquePtr dataset;
        {
            // The dataset opened first serves the first worker; the others open their own.
            std::lock_guard lock(spareMutex_);
            dataset = std::move(spare_);
        }
        const std::size_t value_cells =
            kind_ == ValueKind::Values && !fillVoids_
                ? static_cast<std::size_t>(ChunkRows(width_)) * static_cast<std::size_t>(width_)
                : 0;
        return std::make_unique<GdalBand>(HoldsSamples(), width_, height_, value_cells,
                                          std::move(dataset));
    }

    void ReadBand(int index, MapBand& band) override {
        auto* own = dynamic_cast<GdalBand*>(&band);
        if (own == nullptr)
            throw Error(messages::kUnknownFailure);  // a band of another reader
        GDALRasterBand& raster = own->Raster(named_.Path(), choices_, shape_);
        const int first_row = index * kBlockSize;
        const int rows = std::min(kBlockSize, height_ - first_row);
        if (kind_ == ValueKind::Levels) {
            ReadRows(raster, first_row, rows, width_, GDT_Byte, band.LevelLines(rows));
            return;
        }
        std::uint16_t* samples = band.SampleLines(rows);
        const std::size_t width = static_cast<std::size_t>(width_);
        band.ClearCounts();
        if (fillVoids_) {
            VoidFiller filler(rule_);
            filler.ReadFilled(raster, first_row, rows, width_,
                              [&](int row, int first_column, const double* values, int count) {
                                  SamplesOfLine(rule_, values, static_cast<std::size_t>(count),
                                                static_cast<std::size_t>(first_column),
                                                samples + row * width + first_column,
                                                band.Counts());
                              });
            return;
        }
        if (kind_ == ValueKind::Samples) {
            ReadRows(raster, first_row, rows, width_, GDT_UInt16, samples);
            if (table_) {
                for (int row = 0; row < rows; ++row)
                    SamplesOfLine(rule_, *table_, samples + row * width, width, 0, band.Counts());
            }
            return;
        }
        const int chunk = ChunkRows(width_);
        double* values = own->Values();
        for (int done = 0; done < rows; done += chunk) {
            const int count = std::min(chunk, rows - done);
            ReadRows(raster, first_row + done, count, width_, GDT_Float64, values);
            for (int row = 0; row < count; ++row) {
                SamplesOfLine(rule_, values + row * width, width, 0, samples + (done + row) * width,
                              band.Counts());
            }
        }
    }

  private:
    void SetScale(GDALRasterBand& band, ScaleMode mode, const SampleScale& given,
                  const char* type_name) {
        if (mode == ScaleMode::Given) {
            rule_.scale = given;
        } else if (mode == ScaleMode::Auto) {
            rule_.scale = AutoScale(ScanValues(band, rule_));
        } else if (kind_ == ValueKind::Values) {
            const ValueRange range = ScanValues(band, rule_);
            std::optional<std::pair<double, double>> found;
            if (!range.Empty())
                found = std::pair{range.least, range.greatest};
            throw Error(messages::RasterNeedsScale(type_name, found, range.singlePrecision));
        }
    }

    // Before the datasets, which read it, and gone after them.
    NamedStandardInput named_;
    RasterChoices choices_;
    mutable std::mutex spareMutex_;
    mutable GDALDatasetUniquePtr spare_;
    BandShape shape_;
    ValueKind kind_ = ValueKind::Values;
    SampleRule rule_;
    std::unique_ptr<SampleTable> table_;  // UInt16 values that a scale or nodata changes
    bool fillVoids_ = false;
    Georeference georeference_;
    std::optional<double> declaredNodata_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

std::unique_ptr<RasterMapReader> OpenRasterMapWithGdal(const std::string& path,
                                                       const RasterChoices& choices) {
    return std::make_unique<GdalMapReader>(path, choices);
}

}  // namespace heightconv::maps
