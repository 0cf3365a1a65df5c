#pragma once

#include "blocks/block_manifest.h"
#include "blocks/tile_jobs.h"
#include "cli/command_line.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "maps/gdal_map_reader.h"
#include "maps/map_reader.h"

namespace heightconv::cli {

// The manifest of a run of tiles: the map as read (its size, the scale --scale auto found, a
// raster's nodata value and georeferencing), the settings that made the blocks, and the input's
// name, size and modification time. Nothing of the shard, the jobs or the moment of the run.
blocks::BlockManifest ManifestOfTiles(const CommandLine& line, FileKind kind,
                                      const InputOperand& input, const maps::MapReader& map,
                                      const blocks::TileJobSettings& settings,
                                      blocks::EdgePolicy edge, const maps::RasterChoices& choices);

// Where the manifest goes: --manifest, or its name in OUTDIR.
std::string ManifestPathOfTiles(const CommandLine& line, const std::string& folder);

}  // namespace heightconv::cli
