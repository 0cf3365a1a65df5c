#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace heightconv::blocks {

// What happens to the blocks a map only partly covers.
enum class EdgePolicy {
    Refuse,  // refuse the map before writing anything
    Crop,    // leave the partial blocks out
    Pad,     // convert them, the cells beyond the map reading as 0
};

// The words of --edge, which a manifest records too.
inline constexpr char kEdgeError[] = "error";
inline constexpr char kEdgeCrop[] = "crop";
inline constexpr char kEdgePad[] = "pad";
std::string_view EdgeName(EdgePolicy edge);
std::optional<EdgePolicy> EdgeNamed(std::string_view name);

// The blocks of one map: block (bx, by) holds the map's cells (bx * 256 + x, by * 256 + y).
struct TileGrid {
    int mapWidth = 0;
    int mapHeight = 0;
    int columns = 0;  // blocks across
    int rows = 0;     // blocks down

    std::int64_t BlockCount() const { return std::int64_t{columns} * rows; }
    std::int64_t BlockIndex(int bx, int by) const { return std::int64_t{by} * columns + bx; }
};

// The map's size is not a whole number of blocks, which EdgePolicy::Refuse refuses; the message
// says by how much it misses, and another policy would take it.
class PartialBlocksRefused : public Error {
  public:
    using Error::Error;
};

// Throws PartialBlocksRefused when the edge policy refuses the map's size, and Error when no
// whole block is left to convert.
TileGrid PlanTiles(int map_width, int map_height, EdgePolicy edge);

// Shard `index` of `count` does the blocks whose index modulo `count` is `index`.
struct Shard {
    std::int64_t index = 0;
    std::int64_t count = 1;

    bool Holds(std::int64_t block_index) const { return block_index % count == index; }
};

}  // namespace heightconv::blocks
