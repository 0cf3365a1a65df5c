#include "maps/map_band.h"

#include <algorithm>
#include <cstddef>

namespace heightconv::maps {

MapBand::MapBand(CellValues values, CellOrder order, int line_length, int map_lines)
    : order_(order),
      lineLength_(line_length),
      cells_(line_length),
      counts_((static_cast<std::size_t>(line_length) + kBlockSize - 1) / kBlockSize) {
    // No more lines than the map has, so a band is never larger than the map.
    const auto cells = static_cast<std::size_t>(line_length) *
                       static_cast<std::size_t>(std::min(kBlockSize, map_lines));
    if (values == CellValues::Samples)
        samples_.reset(new std::uint16_t[cells]);
    else
        levels_.reset(new std::uint8_t[cells]);
}

void MapBand::SetPiece(int first_cell, int cells) {
    firstCell_ = first_cell;
    cells_ = std::clamp(cells, 0, lineLength_);
}

std::uint16_t* MapBand::SampleLines(int lines) {
    lines_ = lines;
    return samples_.get();
}

std::uint8_t* MapBand::LevelLines(int lines) {
    lines_ = lines;
    return levels_.get();
}

void MapBand::ClearCounts() {
    std::fill(counts_.begin(), counts_.end(), CellCounts{});
}

template <class Cell>
BandBlock<Cell> MapBand::BlockOf(const Cell* cells, int bx, int by) const {
    // Along a line the block starts here, counted from the piece's first cell; a line is a row
    // (Rows) or a column (Columns).
    const bool columns = order_ == CellOrder::Columns;
    const int along = (columns ? by : bx) * kBlockSize - firstCell_;
    BandBlock<Cell> block;
    block.first = cells + std::clamp(along, 0, cells_);
    block.lineStride = cells_;
    block.lines = lines_;
    block.cellsPerLine = std::clamp(cells_ - along, 0, kBlockSize);
    block.order = order_;
    return block;
}

BandBlock<std::uint16_t> MapBand::SampleBlock(int bx, int by) {
    return BlockOf(samples_.get(), bx, by);
}

BandBlock<std::uint8_t> MapBand::LevelBlock(int bx, int by) {
    return BlockOf(levels_.get(), bx, by);
}

}  // namespace heightconv::maps
