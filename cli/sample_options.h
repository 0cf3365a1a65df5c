#pragma once

#include "cli/command_line.h"
#include "cli/file_kind.h"
#include "maps/gdal_map_reader.h"

namespace heightconv::cli {

// --scale (for samples and rasters), --band, --nodata-sample, --fill-voids and --trust-raster
// (for rasters), with --format, checked before anything is read: a value an option cannot take,
// or an option the input's kind has no use for, is a UsageError naming the option. --scale's two
// numbers must be finite, LEAST below GREATEST.
maps::RasterChoices ReadSampleOptions(const CommandLine& line, FileKind kind);

}  // namespace heightconv::cli
