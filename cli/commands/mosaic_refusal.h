#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "blocks/block_bytes.h"
#include "blocks/block_folder.h"
#include "blocks/tile_grid.h"
#include "cli/commands/mosaic_options.h"
#include "cli/commands/plane_analysis.h"

namespace heightconv::cli {

// The upper heights of every block of the map, read once, when a refusal first needs a setting
// that gives back all of them. Files that hold no conversion file add nothing: they fail on
// their own.
class HeightsOfBlocks {
  public:
    HeightsOfBlocks(const blocks::BlockFolder& blocks, const blocks::TileGrid& grid)
        : blocks_(blocks), grid_(grid) {}

    const HeightSet& All();

  private:
    const blocks::BlockFolder& blocks_;
    const blocks::TileGrid& grid_;
    std::once_flag once_;
    std::unique_ptr<HeightSet> heights_;
};

// The words of export's refusal, for a block that the rule cannot give back, naming a setting
// that gives back every block; of a rule whose setting came from a manifest, naming it.
std::string RefusalOf(blocks::BlockBytes bytes, const MosaicOptions& options,
                      HeightsOfBlocks& every_block, const std::string& rule_from);

}  // namespace heightconv::cli
