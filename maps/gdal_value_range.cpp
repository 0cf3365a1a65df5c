#include "maps/gdal_value_range.h"

#include <cpl_string.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/height_store.h"
#include "maps/gdal_library.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

// GDAL's metadata items of a band's statistics.
constexpr char kStoredLeast[] = "STATISTICS_MINIMUM";
constexpr char kStoredGreatest[] = "STATISTICS_MAXIMUM";
constexpr char kStoredApproximate[] = "STATISTICS_APPROXIMATE";

// Keeps the least and greatest of the values `kept`, in kLanes lanes that do not wait on one
// another.
class LaneRange {
  public:
    static constexpr std::size_t kLanes = 4;

    explicit LaneRange(const ValueRange& range) {
        least_.fill(range.least);
        greatest_.fill(range.greatest);
    }
    void Add(std::size_t lane, double value, bool kept) {
        least_[lane] = kept && value < least_[lane] ? value : least_[lane];
        greatest_[lane] = kept && value > greatest_[lane] ? value : greatest_[lane];
    }
    void Into(ValueRange& range) const {
        range.least = *std::min_element(least_.begin(), least_.end());
        range.greatest = *std::max_element(greatest_.begin(), greatest_.end());
    }

  private:
    std::array<double, kLanes> least_{};
    std::array<double, kLanes> greatest_{};
};

// The rows first_row .. first_row + rows - 1, all `width` cells of them, into `range`, read as
// `type` (the band's own, so that GDAL reads an uncompressed file straight into the buffer, not
// through its block cache, whose lock the threads would share). The least and greatest stay in
// registers until the end: ranges of threads side by side in memory would otherwise share a
// cache line that every value writes.
template <class Cell>
void AddRowsAs(GDALRasterBand& band, GDALDataType type, const SampleRule& rule, int width,
               int first_row, int rows, ValueRange& range) {
    const int chunk = ChunkRows(width);
    std::vector<Cell> cells(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(width));
    const bool has_nodata = rule.nodata.has_value();
    const double nodata = rule.nodata.value_or(0);
    // What rule.Holds and ValueRange::Add keep: finite values other than nodata (NaN and the
    // infinities give NaN less themselves), with no branch.
    const auto kept = [&](double value) {
        return value - value == 0 && !(has_nodata && value == nodata);
    };
    LaneRange lanes(range);
    const int end = first_row + rows;
    for (int y = first_row; y < end; y += chunk) {
        const int count = std::min(chunk, end - y);
        ReadRows(band, 0, y, width, count, type, cells.data());
        const auto read = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
        std::size_t i = 0;
        for (; i + LaneRange::kLanes <= read; i += LaneRange::kLanes) {
            for (std::size_t lane = 0; lane < LaneRange::kLanes; ++lane) {
                const auto value = static_cast<double>(cells[i + lane]);
                lanes.Add(lane, value, kept(value));
            }
        }
        for (; i < read; ++i) {
            const auto value = static_cast<double>(cells[i]);
            lanes.Add(0, value, kept(value));
        }
    }
    lanes.Into(range);
}

void AddRows(GDALRasterBand& band, const SampleRule& rule, int width, int first_row, int rows,
             ValueRange& range) {
    switch (const GDALDataType type = band.GetRasterDataType()) {
        case GDT_UInt16:
            return AddRowsAs<std::uint16_t>(band, type, rule, width, first_row, rows, range);
        case GDT_Int16:
            return AddRowsAs<std::int16_t>(band, type, rule, width, first_row, rows, range);
        case GDT_UInt32:
            return AddRowsAs<std::uint32_t>(band, type, rule, width, first_row, rows, range);
        case GDT_Int32:
            return AddRowsAs<std::int32_t>(band, type, rule, width, first_row, rows, range);
        case GDT_Float32:
            return AddRowsAs<float>(band, type, rule, width, first_row, rows, range);
        default:
            // Every other real type as doubles, which hold any of their values.
            return AddRowsAs<double>(band, GDT_Float64, rule, width, first_row, rows, range);
    }
}

std::optional<double> NumberOf(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    const std::string_view view(text);
    double value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Types whose every value GDAL's 14 digits give back exactly.
bool StoredTextHoldsValues(GDALDataType type) {
    switch (type) {
        case GDT_UInt16:
        case GDT_Int16:
        case GDT_UInt32:
        case GDT_Int32:
        case GDT_Float32:
            return true;
        default:
            return false;
    }
}

}  // namespace

int ChunkRows(int width) {
    const std::size_t rows = kValueChunkBytes / (static_cast<std::size_t>(width) * sizeof(double));
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, kBlockSize));
}

void ReadRows(GDALRasterBand& band, int first_cell, int first_row, int width, int rows,
              GDALDataType type, void* buffer) {
    CPLErrorReset();
    if (band.RasterIO(GF_Read, first_cell, first_row, width, rows, buffer, width, rows, type, 0, 0,
                      nullptr) != CE_None) {
        throw Error(messages::RasterNotRead(LastGdalError()));
    }
}

ValueRange ScanValues(GDALRasterBand& band, const SampleRule& rule, int width, int height) {
    ValueRange range;
    range.singlePrecision = band.GetRasterDataType() == GDT_Float32;
    AddRows(band, rule, width, 0, height, range);
    return range;
}

ValueRange ScanWholeBand(std::span<GDALRasterBand* const> bands, const SampleRule& rule) {
    GDALRasterBand& first = *bands.front();
    const int width = first.GetXSize();
    const int height = first.GetYSize();
    const auto parts = static_cast<int>(std::min<std::size_t>(bands.size(), height));
    std::vector<ValueRange> ranges(static_cast<std::size_t>(parts));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    // Part k's rows, in whole chunks, so that each reads as much at a time as one alone would.
    const int chunk = ChunkRows(width);
    const int chunks = (height + chunk - 1) / chunk;
    const auto scan = [&](int k) {
        const int first_row = std::min(height, chunks * k / parts * chunk);
        const int end_row = std::min(height, chunks * (k + 1) / parts * chunk);
        try {
            AddRows(*bands[static_cast<std::size_t>(k)], rule, width, first_row,
                    end_row - first_row, ranges[static_cast<std::size_t>(k)]);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < parts; ++k)
        threads.emplace_back(scan, k);
    scan(0);
    for (auto& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    ValueRange range;
    range.singlePrecision = first.GetRasterDataType() == GDT_Float32;
    for (const ValueRange& part : ranges) {
        if (!part.Empty()) {
            range.Add(part.least);
            range.Add(part.greatest);
        }
    }
    return range;
}

std::optional<ValueRange> ExactStoredRange(GDALRasterBand& band) {
    const GDALDataType type = band.GetRasterDataType();
    if (!StoredTextHoldsValues(type))
        return std::nullopt;
    const char* approximate = band.GetMetadataItem(kStoredApproximate);
    if (approximate != nullptr && CPLTestBool(approximate))
        return std::nullopt;
    std::optional<double> least = NumberOf(band.GetMetadataItem(kStoredLeast));
    std::optional<double> greatest = NumberOf(band.GetMetadataItem(kStoredGreatest));
    if (!least || !greatest || *least > *greatest)
        return std::nullopt;
    ValueRange range;
    range.singlePrecision = type == GDT_Float32;
    if (range.singlePrecision) {
        // The floats the text was printed from.
        least = static_cast<float>(std::clamp<double>(*least, -FLT_MAX, FLT_MAX));
        greatest = static_cast<float>(std::clamp<double>(*greatest, -FLT_MAX, FLT_MAX));
    }
    range.Add(*least);
    range.Add(*greatest);
    return range;
}

}  // namespace heightconv::maps
