#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "blocks/block_bytes.h"
#include "blocks/block_folder.h"
#include "blocks/heights_to_values.h"
#include "blocks/tile_grid.h"
#include "maps/map_writer.h"

namespace heightconv::blocks {

// What the blocks of one run share.
struct MosaicSettings {
    TileGrid grid;                          // the map, and the blocks that make it
    const BlockFolder* blocks = nullptr;    // their files
    const HeightsToValues* back = nullptr;  // the rule that gives their cells back
    std::optional<std::uint16_t> fill;      // the sample or level of a block without a file
    int jobs = 1;
    // Why a block's bytes are not a block the rule gives back, in the words of a failure, naming
    // the cell and a setting that would do; called for a block that `back` refuses.
    std::function<std::string(BlockBytes)> refusal;
};

// How far a run has come.
struct MosaicCounts {
    std::int64_t blocksRead = 0;
    std::int64_t blocksFilled = 0;
    // The blocks of the strips the writer has taken: what the progress line counts.
    std::int64_t blocksWritten = 0;
    std::int64_t blocksTotal = 0;
    double seconds = 0;
    // The header word 0 of the first block read (in rows from the top), and the first block
    // whose word differs from it.
    std::optional<std::uint16_t> firstHeaderWord;
    std::pair<int, int> firstHeaderBlock;
    std::optional<std::pair<int, int>> otherHeaderBlock;
};
using MosaicProgress = std::function<void(const MosaicCounts&)>;

// Puts the map together a strip of 256 rows at a time, `jobs` threads reading the blocks of the
// next strip while the writer takes the last: memory for two strips, not the map. `progress`,
// when set, is called now and then and once at the end, from the calling thread. On the first
// failure the others stop, and Error names the block and its file: "block (2, 1):
// blocks/2_1.conv: Not a conversion file: ...". The writer is left unfinished then.
MosaicCounts RunMosaicJobs(const MosaicSettings& settings, maps::MapWriter& writer,
                           const MosaicProgress& progress);

}  // namespace heightconv::blocks
