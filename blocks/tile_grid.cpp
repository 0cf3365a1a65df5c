#include "blocks/tile_grid.h"

#include "blocks/block_messages.h"
#include "core/error.h"
#include "core/height_store.h"

namespace heightconv::blocks {
namespace {

// "its width is 188 over 2 whole blocks (68 short of 3)", or "" when the side fits.
std::string Overshoot(const char* side, int length) {
    const int over = length % kBlockSize;
    if (over == 0)
        return "";
    const int whole = length / kBlockSize;
    return std::string("its ") + side + " is " + std::to_string(over) + " over " +
           std::to_string(whole) + " whole block" + (whole == 1 ? "" : "s") + " (" +
           std::to_string(kBlockSize - over) + " short of " + std::to_string(whole + 1) + ")";
}

}  // namespace

std::string_view EdgeName(EdgePolicy edge) {
    switch (edge) {
        case EdgePolicy::Crop:
            return kEdgeCrop;
        case EdgePolicy::Pad:
            return kEdgePad;
        default:
            return kEdgeError;
    }
}

std::optional<EdgePolicy> EdgeNamed(std::string_view name) {
    for (const EdgePolicy edge : {EdgePolicy::Refuse, EdgePolicy::Crop, EdgePolicy::Pad}) {
        if (name == EdgeName(edge))
            return edge;
    }
    return std::nullopt;
}

TileGrid PlanTiles(int map_width, int map_height, EdgePolicy edge) {
    TileGrid grid{map_width, map_height, map_width / kBlockSize, map_height / kBlockSize};
    const std::string width_over = Overshoot("width", map_width);
    const std::string height_over = Overshoot("height", map_height);
    if (edge == EdgePolicy::Refuse && !(width_over.empty() && height_over.empty())) {
        const std::string both = !width_over.empty() && !height_over.empty() ? " and " : "";
        throw PartialBlocksRefused(
            messages::MapNotWholeBlocks(map_width, map_height, width_over + both + height_over));
    }
    if (edge == EdgePolicy::Pad) {
        grid.columns = (map_width + kBlockSize - 1) / kBlockSize;
        grid.rows = (map_height + kBlockSize - 1) / kBlockSize;
    }
    if (grid.BlockCount() == 0) {
        throw Error(messages::MapHoldsNoBlock(map_width, map_height));
    }
    return grid;
}

}  // namespace heightconv::blocks
