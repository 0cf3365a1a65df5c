#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace heightconv::maps {

// The values A and B that --scale maps onto samples 0 and 65535 (the range of gdal_translate's
// -scale, though not its rounding).
struct SampleScale {
    double least = 0;
    double greatest = 0;
};

// (value - least) x 65535 / (greatest - least) in double precision, rounded to the nearest with
// ties to even, then clamped to 0..65535: infinities go to either end. Near the largest doubles,
// where greatest - least or the product would overflow, the halves of the values are used, or
// the ratio is taken before the product. `value` may not be NaN (see SampleRule).
std::uint16_t ScaleSample(double value, double least, double greatest);

// How a band's values become samples: scaled, or as they are (values already in 0..65535), with
// its nodata value and NaN becoming the nodata sample.
struct SampleRule {
    std::optional<SampleScale> scale;
    std::optional<double> nodata;  // the band's nodata value, as its cells hold it
    std::uint16_t nodataSample = 0;

    // Neither NaN nor the nodata value.
    bool Holds(double value) const { return !std::isnan(value) && value != nodata; }
    std::uint16_t SampleOf(double value) const;
};

// What turning a band's values into samples did to the cells of one block: cells below LEAST or
// above GREATEST, which --scale clamps to 0 or 65535, and nodata cells.
struct CellCounts {
    std::int64_t clampedBelow = 0;
    std::int64_t clampedAbove = 0;
    std::int64_t nodata = 0;

    CellCounts& operator+=(const CellCounts& other) {
        clampedBelow += other.clampedBelow;
        clampedAbove += other.clampedAbove;
        nodata += other.nodata;
        return *this;
    }
};

// Turns `count` values of one line into samples by `rule`, counting each cell that is nodata or
// that the scale clamps into counts[cell / 256], the cells being first_cell, first_cell + 1, ...
// along the line.
void SamplesOfLine(const SampleRule& rule, const double* values, std::size_t count,
                   std::size_t first_cell, std::uint16_t* samples, CellCounts* counts);

// What --scale asks for.
enum class ScaleMode {
    None,   // values are samples as they are
    Given,  // --scale LEAST GREATEST
    Auto,   // --scale auto: the least and greatest valid value of a first pass
};
struct ScaleChoice {
    ScaleMode mode = ScaleMode::None;
    SampleScale given;
};

// The least and greatest of the values added, NaN and infinities left out (no range could hold
// them; they become the nodata sample, 0 and 65535). The caller leaves nodata cells out.
struct ValueRange {
    double least = std::numeric_limits<double>::infinity();
    double greatest = -std::numeric_limits<double>::infinity();
    bool singlePrecision = false;  // the values are floats, which messages show as floats

    bool Empty() const { return least > greatest; }
    void Add(double value) {
        if (!std::isfinite(value))
            return;
        least = value < least ? value : least;
        greatest = value > greatest ? value : greatest;
    }
};

// --scale auto's scale from a first pass: Error when the range is empty or a single value.
SampleScale AutoScale(const ValueRange& range);

// Every 16-bit value's sample under `rule`, for bands that hold 16-bit values.
using SampleTable = std::array<std::uint16_t, 65536>;
std::unique_ptr<SampleTable> MakeSampleTable(const SampleRule& rule);

// The 16-bit values of one line replaced, in place, by their samples from `rule`'s table,
// counted as SamplesOfLine counts them.
void SamplesOfLine(const SampleRule& rule, const SampleTable& table, std::uint16_t* cells,
                   std::size_t count, std::size_t first_cell, CellCounts* counts);

}  // namespace heightconv::maps
