#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "blocks/name_pattern.h"
#include "blocks/tile_grid.h"
#include "maps/map_reader.h"

namespace heightconv::blocks {

// The largest map put back together from blocks is as large as the largest map read.
using maps::kLargestMapSide;

struct BlockFile {
    int bx = 0;
    int by = 0;
    std::string path;  // the folder's path, "/", then the block's name
};

// The block files of a map: the files of a folder whose names a pattern makes (in folders as deep
// as the pattern's), other files and folders ignored; or one file alone as block (0, 0).
class BlockFolder {
  public:
    // Throws Error for a folder that is missing, is not a folder, or cannot be listed (naming a
    // subfolder that cannot).
    static BlockFolder List(std::string folder, const NamePattern& pattern);
    static BlockFolder OneFile(const std::string& path);

    // By rows from the top, each from the left.
    const std::vector<BlockFile>& Files() const { return files_; }
    // The file of block (bx, by), or nullptr.
    const std::string* Find(int bx, int by) const;

    // The map the blocks make: (greatest bx + 1) x 256 by (greatest by + 1) x 256 cells, or
    // `size`, of which the blocks beyond are no part. Throws Error, naming the file, for a block
    // beyond kLargestMapSide when no size is given. Files() must not be empty.
    TileGrid Grid(const std::optional<std::pair<int, int>>& size) const;

    // The blocks of the grid without a file: how many, and the first `listed` of them (bx, by,
    // the name the pattern gives it), by rows from the top.
    std::pair<std::int64_t, std::vector<std::tuple<int, int, std::string>>> Missing(
        const TileGrid& grid, const NamePattern& pattern, int listed) const;

  private:
    std::vector<BlockFile> files_;
};

}  // namespace heightconv::blocks
