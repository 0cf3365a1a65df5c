#pragma once

#include <ostream>

#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "core/height_store.h"
#include "core/map_cells.h"
#include "maps/gdal_map_reader.h"

namespace heightconv::cli {

// Reads the top-left 256 x 256 cells of `input` as convert and listing take them: a bitmap or
// an 8-bit PNG as "Open Picture" and "Parse image" do, a 16-bit grey PNG's pixel (x, y) as the
// sample of cell (x, y), a raw file's first 65,536 samples in `order`, a raster through the
// GDAL map reader. Samples go through `choices.scale` (auto: the range of the whole input).
// Cells beyond a smaller picture read as 0. When the input holds more than one block, says so
// on `notes`. Returns what the block holds: samples in the store's RawSamples, for the raw
// rule, or levels in its Heightmap, for the picture rule. Throws Error (the caller names the
// file).
CellValues ReadBlock(const InputOperand& input, FileKind kind, CellOrder order,
                     const maps::RasterChoices& choices, HeightStore& store, std::ostream& notes);

}  // namespace heightconv::cli
