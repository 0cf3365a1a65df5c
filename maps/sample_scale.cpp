#include "maps/sample_scale.h"

#include "core/error.h"
#include "core/height_store.h"
#include "core/map_cells.h"
#include "maps/map_failures.h"

namespace heightconv::maps {
namespace {

void Count(const SampleRule& rule, double value, CellCounts& counts) {
    if (!rule.Holds(value))
        ++counts.nodata;
    else if (rule.scale && value < rule.scale->least)
        ++counts.clampedBelow;
    else if (rule.scale && value > rule.scale->greatest)
        ++counts.clampedAbove;
}

}  // namespace

std::uint16_t ScaleSample(double value, double least, double greatest) {
    double offset = value - least;
    double width = greatest - least;
    if (std::isinf(width)) {
        offset = value / 2 - least / 2;
        width = greatest / 2 - least / 2;
    }
    double scaled = offset * kLargestSample / width;
    if (std::isinf(offset * kLargestSample) && std::isfinite(offset))
        scaled = offset / width * kLargestSample;  // values near the largest doubles
    // The default rounding mode rounds halves to even.
    scaled = std::nearbyint(scaled);
    if (!(scaled > 0))
        return 0;
    if (scaled >= kLargestSample)
        return static_cast<std::uint16_t>(kLargestSample);
    return static_cast<std::uint16_t>(scaled);
}

std::uint16_t SampleRule::SampleOf(double value) const {
    if (!Holds(value))
        return nodataSample;
    if (scale)
        return ScaleSample(value, scale->least, scale->greatest);
    // Values taken as they are come from 16-bit bands; anything else still lands in range.
    return ScaleSample(value, 0, kLargestSample);
}

void SamplesOfLine(const SampleRule& rule, const double* values, std::size_t count,
                   std::size_t first_cell, std::uint16_t* samples, CellCounts* counts) {
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = rule.SampleOf(values[i]);
        Count(rule, values[i], counts[(first_cell + i) / kBlockSize]);
    }
}

SampleScale AutoScale(const ValueRange& range) {
    if (range.Empty())
        throw NoScaleRange(std::nullopt, range.singlePrecision);
    if (range.least == range.greatest)
        throw NoScaleRange(range.least, range.singlePrecision);
    return {range.least, range.greatest};
}

std::unique_ptr<SampleTable> MakeSampleTable(const SampleRule& rule) {
    auto table = std::make_unique<SampleTable>();
    for (std::size_t value = 0; value < table->size(); ++value)
        (*table)[value] = rule.SampleOf(static_cast<double>(value));
    return table;
}

void SamplesOfLine(const SampleRule& rule, const SampleTable& table, std::uint16_t* cells,
                   std::size_t count, std::size_t first_cell, CellCounts* counts) {
    for (std::size_t i = 0; i < count; ++i) {
        Count(rule, cells[i], counts[(first_cell + i) / kBlockSize]);
        cells[i] = table[cells[i]];
    }
}

}  // namespace heightconv::maps
