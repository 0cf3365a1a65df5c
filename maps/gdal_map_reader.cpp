#include "maps/gdal_map_reader.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"
#include "maps/gdal_library.h"
#include "maps/gdal_module.h"
#include "maps/gdal_open_policy.h"
#include "maps/gdal_standard_input.h"
#include "maps/gdal_void_fill.h"
#include "maps/map_failures.h"

namespace heightconv::maps {
namespace {

// Values that need a scale are read this many bytes of doubles at a time (at least one row).
constexpr std::size_t kValueChunkBytes = std::size_t{2} << 20;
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

// Reads `rows` rows of `width` cells from (`first_cell`, `first_row`) on into `buffer`, as
// `type`.
void ReadRows(GDALRasterBand& band, int first_cell, int first_row, int width, int rows,
              GDALDataType type, void* buffer) {
    CPLErrorReset();
    if (band.RasterIO(GF_Read, first_cell, first_row, width, rows, buffer, width, rows, type, 0, 0,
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

// The least and greatest valid value of the band's top-left `width` x `height` cells: the
// whole band for --scale auto's first pass, its first block for a refusal's range.
ValueRange ScanValues(GDALRasterBand& band, const SampleRule& rule, int width, int height) {
    const int chunk = ChunkRows(width);
    std::vector<double> values(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(width));
    ValueRange range;
    range.singlePrecision = band.GetRasterDataType() == GDT_Float32;
    for (int y = 0; y < height; y += chunk) {
        const int rows = std::min(chunk, height - y);
        ReadRows(band, 0, y, width, rows, GDT_Float64, values.data());
        const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < cells; ++i) {
            if (rule.Holds(values[i]))
                range.Add(values[i]);
        }
    }
    return range;
}

// The least and greatest value of GDAL's statistics stored with the band (never computed
// here), when they are there and make sense.
std::optional<std::pair<double, double>> StoredStatistics(GDALRasterBand& band) {
    double least = 0;
    double greatest = 0;
    if (band.GetStatistics(FALSE, FALSE, &least, &greatest, nullptr, nullptr) != CE_None ||
        !std::isfinite(least) || !std::isfinite(greatest) || least > greatest)
        return std::nullopt;
    return std::pair{least, greatest};
}

// What the first open found, which every other open of the file must find again.
struct BandShape {
    std::string driver;  // the one that opened it
    int number = 1;
    int width = 0;
    int height = 0;
    GDALDataType type = GDT_Unknown;
};

// One worker's band, with its own dataset (GDAL's datasets are for one thread at a time) and
// room for values on their way to samples.
class GdalBand : public MapBand {
  public:
    GdalBand(CellValues values, int width, int height, std::size_t value_cells,
             GDALDatasetUniquePtr dataset)
        : MapBand(values, CellOrder::Rows, width, height),
          dataset_(std::move(dataset)),
          values_(value_cells) {}

    // The band of the worker's dataset, opened at its first read.
    GDALRasterBand& Raster(const std::string& path, const BandShape& shape) {
        if (!dataset_) {
            dataset_ = OpenRasterAgain(path, shape.driver);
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
    GdalMapReader(const std::string& path, const RasterChoices& choices) : named_(path, choices) {
        OpenedRaster opened = OpenRaster(named_.Path(), choices);
        spare_ = std::move(opened.dataset);
        const int band_count = spare_->GetRasterCount();
        if (band_count < 1) {
            const char* part = spare_->GetMetadataItem(kFirstSubdataset, kSubdatasets);
            if (part != nullptr)
                throw RasterInSubdatasets(messages::RasterInSubdatasets(part));
            throw Error(messages::kRasterWithoutBand);
        }
        if (choices.band < 1 || choices.band > band_count) {
            const std::string missing = messages::RasterBandMissing(choices.band, band_count);
            if (band_count == 1)
                throw OnlyOneBand(missing);
            throw Error(missing);
        }
        GDALRasterBand& band = *spare_->GetRasterBand(choices.band);
        shape_ = {opened.driver, choices.band, band.GetXSize(), band.GetYSize(),
                  band.GetRasterDataType()};
        if (shape_.width < 1 || shape_.height < 1 || shape_.width > kLargestMapSide ||
            shape_.height > kLargestMapSide) {
            throw Error(messages::RasterSizeRefused(shape_.width, shape_.height, kLargestMapSide));
        }
        const char* type_name = GDALGetDataTypeName(shape_.type);
        if (shape_.type == GDT_Unknown || GDALDataTypeIsComplex(shape_.type))
            throw Error(messages::RasterValuesNotHeights(type_name ? type_name : "unknown"));
        kind_ = shape_.type == GDT_Byte     ? ValueKind::Levels
                : shape_.type == GDT_UInt16 ? ValueKind::Samples
                                            : ValueKind::Values;
        if (kind_ == ValueKind::Levels &&
            (choices.scale.mode != ScaleMode::None || choices.nodataSample))
            throw LevelsNotScaled();
        if (kind_ == ValueKind::Levels && choices.fillVoids)
            throw LevelsNotFilled();
        fillVoids_ = choices.fillVoids;
        georeference_ = GeoreferenceOf(*spare_);
        int has_nodata = 0;
        const double declared = band.GetNoDataValue(&has_nodata);
        if (has_nodata)
            declaredNodata_ = declared;
        rule_.nodata = NodataOf(band);
        rule_.nodataSample = choices.nodataSample.value_or(kDefaultNodataSample);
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
    CellValues Values() const override {
        return kind_ == ValueKind::Levels ? CellValues::Levels : CellValues::Samples;
    }
    bool ReadsInOrder() const override { return false; }

    int PieceLength() const override { return std::min(width_, kMostPieceCells); }

    std::unique_ptr<MapBand> NewBand() const override {
        GDALDatasetUniquePtr dataset;
        {
            // The dataset opened first serves the first worker; the others open their own.
            std::lock_guard lock(spareMutex_);
            dataset = std::move(spare_);
        }
        const int piece = PieceLength();
        const std::size_t value_cells =
            kind_ == ValueKind::Values && !fillVoids_
                ? static_cast<std::size_t>(ChunkRows(piece)) * static_cast<std::size_t>(piece)
                : 0;
        return std::make_unique<GdalBand>(Values(), piece, height_, value_cells,
                                          std::move(dataset));
    }

    void ReadBand(int index, MapBand& band) override {
        auto* own = dynamic_cast<GdalBand*>(&band);
        if (own == nullptr)
            throw Error(messages::kUnknownFailure);  // a band of another reader
        GDALRasterBand& raster = own->Raster(named_.Path(), shape_);
        const int first_row = index * kBlockSize;
        const int rows = std::min(kBlockSize, height_ - first_row);
        const int first_cell = band.FirstCell();
        const int width = band.Cells();
        const auto row_cells = static_cast<std::size_t>(width);
        if (kind_ == ValueKind::Levels) {
            ReadRows(raster, first_cell, first_row, width, rows, GDT_Byte, band.LevelLines(rows));
            return;
        }
        std::uint16_t* samples = band.SampleLines(rows);
        band.ClearCounts();
        if (fillVoids_) {
            VoidFiller filler(rule_);
            filler.ReadFilled(
                raster, first_row, rows, first_cell, width,
                [&](int row, int first_column, const double* values, int count) {
                    const auto in_piece = static_cast<std::size_t>(first_column - first_cell);
                    SamplesOfLine(rule_, values, static_cast<std::size_t>(count), in_piece,
                                  samples + row * row_cells + in_piece, band.Counts());
                });
            return;
        }
        if (kind_ == ValueKind::Samples) {
            ReadRows(raster, first_cell, first_row, width, rows, GDT_UInt16, samples);
            if (table_) {
                for (int row = 0; row < rows; ++row)
                    SamplesOfLine(rule_, *table_, samples + row * row_cells, row_cells, 0,
                                  band.Counts());
            }
            return;
        }
        const int chunk = ChunkRows(PieceLength());
        double* values = own->Values();
        for (int done = 0; done < rows; done += chunk) {
            const int count = std::min(chunk, rows - done);
            ReadRows(raster, first_cell, first_row + done, width, count, GDT_Float64, values);
            for (int row = 0; row < count; ++row) {
                SamplesOfLine(rule_, values + row * row_cells, row_cells, 0,
                              samples + (done + row) * row_cells, band.Counts());
            }
        }
    }

  private:
    void SetScale(GDALRasterBand& band, ScaleMode mode, const SampleScale& given,
                  const char* type_name) {
        if (mode == ScaleMode::Given) {
            rule_.scale = given;
        } else if (mode == ScaleMode::Auto) {
            rule_.scale = AutoScale(ScanValues(band, rule_, band.GetXSize(), band.GetYSize()));
        } else if (kind_ == ValueKind::Values) {
            // Never the whole raster for a message: a small file may hold a huge sparse one.
            const bool single_precision = band.GetRasterDataType() == GDT_Float32;
            if (const auto stored = StoredStatistics(band)) {
                throw ScaleNeeded(type_name, stored, messages::RangeSource::StoredStatistics,
                                  single_precision);
            }
            const ValueRange range = ScanValues(band, rule_, std::min(band.GetXSize(), kBlockSize),
                                                std::min(band.GetYSize(), kBlockSize));
            std::optional<std::pair<double, double>> found;
            if (!range.Empty())
                found = std::pair{range.least, range.greatest};
            throw ScaleNeeded(type_name, found, messages::RangeSource::FirstBlock,
                              range.singlePrecision);
        }
    }

    // Before the datasets, which read it, and gone after them.
    NamedStandardInput named_;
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
