#pragma once

#include <gdal_priv.h>

#include <functional>
#include <vector>

#include "maps/gdal_map_reader.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// Hands over the values of one row of a piece: `count` cells from column `first_column` of row
// `row` (counted from the first row asked for).
using FilledRow = std::function<void(int row, int first_column, const double* values, int count)>;

// Reads rows of a band with their voids (the cells `rule` does not hold: nodata and NaN) filled
// by GDALFillNodata, the inverse-distance interpolation of gdal_fillnodata, from the valid cells
// within kVoidFillDistance. Valid cells keep their values as read, and a filled value stays
// within the least and greatest valid value it was made from. Memory does not grow with the
// raster: rows are filled in pieces of at most 1,024 columns, each read with a margin of
// kVoidFillDistance cells on every side (the farthest the fill looks), so that a piece fills as
// the whole raster would; a piece without a void is handed over as read.
class VoidFiller {
  public:
    explicit VoidFiller(const SampleRule& rule) : rule_(rule) {}

    // Rows first_row .. first_row + rows - 1, columns first_column .. first_column + width - 1
    // (within the raster's), piece by piece into `take`. Throws Error when GDAL fails.
    void ReadFilled(GDALRasterBand& band, int first_row, int rows, int first_column, int width,
                    const FilledRow& take);

  private:
    const SampleRule& rule_;
    std::vector<double> window_;  // one piece and its margin, as read
    std::vector<float> filled_;   // the piece's own rows after the fill
    std::vector<double> row_;     // one row handed over
};

}  // namespace heightconv::maps
