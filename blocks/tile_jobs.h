#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "blocks/block_bytes.h"
#include "blocks/name_pattern.h"
#include "blocks/tile_grid.h"
#include "core/height_store.h"
#include "maps/map_reader.h"

namespace heightconv::blocks {

// What every block of one run shares.
struct TileJobSettings {
    TileGrid grid;
    Shard shard;
    int jobs = 1;
    std::string inputName;               // the map, as failures name it
    std::string folder;                  // where the files go
    const NamePattern* names = nullptr;  // their names within it
    // Leave the blocks whose file is already there, whole and with this run's header.
    bool skipExisting = false;
    bool writesFiles = true;  // false: blocks only for blockBytes (a preview)
    std::int32_t modifier = 0;
    std::int32_t rawBase = 0;
    HeaderBlock header{};
    // When set, told of every block of the shard with its file's bytes, from any worker: each
    // block made, and each left with skipExisting, read back. An Error it throws fails the block.
    std::function<void(int bx, int by, BlockBytes bytes)> blockBytes;
};

// How far a run has come; called from the thread that started it.
struct TileJobCounts {
    std::int64_t blocksDone = 0;     // made by this run
    std::int64_t blocksSkipped = 0;  // already there, with skipExisting
    // Of those made, the blocks whose file was there but no block of this run (cut short, too
    // long, another header, anything else), with skipExisting.
    std::int64_t blocksRemade = 0;
    std::int64_t blocksTotal = 0;  // this shard's
    double seconds = 0;
    maps::CellCounts cells;  // of the blocks made, once the run is over
};
using TileProgress = std::function<void(const TileJobCounts&)>;

// Converts and writes the shard's blocks of the map with `jobs` threads, each file renamed into
// place once complete. `progress`, when set, is called now and then and once at the end. After a
// failure no later piece of a band is begun and the workers on later ones stop after their
// current block; Error names, of the blocks that failed, the first in the order of the map's
// bands, and its file: "block (2, 1): blocks/2_1.conv: Disk full".
TileJobCounts RunTileJobs(maps::MapReader& map, const TileJobSettings& settings,
                          const TileProgress& progress);

// How many of the grid's blocks the shard holds.
std::int64_t ShardBlockCount(const TileGrid& grid, const Shard& shard);

}  // namespace heightconv::blocks
