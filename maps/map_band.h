#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/block_records.h"
#include "core/map_cells.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// A band is 256 rows of the map (blocks side by side), or 256 columns for a raw file that lists
// the map column by column (CellOrder::Columns), so that either way a band is one stretch of
// the file.

// A reader that can read part of a line reads a band in pieces of at most this many cells
// along its lines (64 blocks), so that a band in memory takes at most 8 MiB of samples however
// wide the map is.
inline constexpr int kMostPieceCells = 1 << 14;

// One band of the map in memory, as read by one worker, who reuses it for every band it reads:
// up to 256 lines (rows, or columns), each the same piece of its line (the whole line, or the
// cells from FirstCell() on), one after another, of native 16-bit samples or of 8-bit picture
// levels. A reader writes the lines directly.
class MapBand {
  public:
    // A band of `map_lines` lines at most, with room for `line_length` cells of each.
    MapBand(CellValues values, CellOrder order, int line_length, int map_lines);
    virtual ~MapBand() = default;
    MapBand(const MapBand&) = delete;
    MapBand& operator=(const MapBand&) = delete;

    int LineLength() const { return lineLength_; }
    // The piece of every line that the next read fills: `cells` cells (at most LineLength())
    // from `first_cell` on along the lines. Until set, the whole room from cell 0.
    void SetPiece(int first_cell, int cells);
    int FirstCell() const { return firstCell_; }
    int Cells() const { return cells_; }
    // Room for the next band's `lines` lines of Cells() cells each, for the reader to fill
    // (samples or levels, as the band holds).
    std::uint16_t* SampleLines(int lines);
    std::uint8_t* LevelLines(int lines);

    // Block (bx, by), which this band and its piece cross, as the conversion reads it; cells
    // beyond the map read as 0.
    virtual BandBlock<std::uint16_t> SampleBlock(int bx, int by);
    virtual BandBlock<std::uint8_t> LevelBlock(int bx, int by);

    // The counts of the piece last read, by the block along it (block column for a band of
    // rows, block row for one of columns): a reader that scales values clears them, then counts
    // each cell at its place along its line's piece.
    void ClearCounts();
    CellCounts& CountsAt(std::size_t cell_in_piece) { return counts_[cell_in_piece / kBlockSize]; }
    CellCounts* Counts() { return counts_.data(); }
    // Of block `along` of the band, which the piece last read holds.
    CellCounts BlockCounts(int along) const {
        const auto at = static_cast<std::size_t>(along - firstCell_ / kBlockSize);
        return at < counts_.size() ? counts_[at] : CellCounts{};
    }

  private:
    template <class Cell>
    BandBlock<Cell> BlockOf(const Cell* cells, int bx, int by) const;

    CellOrder order_;
    int lineLength_;
    int firstCell_ = 0;
    int cells_;
    int lines_ = 0;
    // Left uninitialised: a reader fills every line of a band before it is converted.
    std::unique_ptr<std::uint16_t[]> samples_;
    std::unique_ptr<std::uint8_t[]> levels_;
    std::vector<CellCounts> counts_;
};

}  // namespace heightconv::maps
