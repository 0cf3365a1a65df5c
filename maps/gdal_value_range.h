#pragma once

#include <gdal_priv.h>

#include <optional>
#include <span>

#include "maps/sample_scale.h"

namespace heightconv::maps {

// Values that need a scale are read this many bytes of doubles at a time (at least one row).
inline constexpr std::size_t kValueChunkBytes = std::size_t{2} << 20;

// Rows of a band `width` cells wide read at once as doubles.
int ChunkRows(int width);

// Reads `rows` rows of `width` cells from (`first_cell`, `first_row`) on into `buffer`, as
// `type`. Throws Error with GDAL's reason.
void ReadRows(GDALRasterBand& band, int first_cell, int first_row, int width, int rows,
              GDALDataType type, void* buffer);

// The least and greatest valid value of the band's top-left `width` x `height` cells: its first
// block for a refusal's range.
ValueRange ScanValues(GDALRasterBand& band, const SampleRule& rule, int width, int height);

// The least and greatest valid value of the whole band, for --scale auto's first pass: its rows
// shared among `bands`, the same band of as many datasets of the raster (one per thread; GDAL's
// datasets are for one thread at a time), read at once. Throws the first failure.
ValueRange ScanWholeBand(std::span<GDALRasterBand* const> bands, const SampleRule& rule);

// The range of GDAL's exact statistics stored in the raster itself (STATISTICS_MINIMUM and
// STATISTICS_MAXIMUM without STATISTICS_APPROXIMATE, or with it false), which a first pass over
// the whole band would find: none when they are missing, approximate, not numbers, or of a type
// whose values the stored text does not hold exactly (GDAL writes 14 digits: not every double).
std::optional<ValueRange> ExactStoredRange(GDALRasterBand& band);

}  // namespace heightconv::maps
