#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/block_records.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// A band is 256 rows of the map (blocks side by side), or 256 columns for a raw file that lists
// the map column by column, so that either way a band is one stretch of the file.
enum class BandDirection { Rows, Columns };

// One band of the map in memory, as read by one worker, who reuses it for every band it reads:
// up to 256 lines (rows, or columns), each as long as the map, one after another, of native
// 16-bit samples or of 8-bit picture levels. A reader writes the lines directly.
class MapBand {
  public:
    // A band of `map_lines` lines at most, each `line_length` cells long.
    MapBand(bool holds_samples, BandDirection direction, int line_length, int map_lines);
    virtual ~MapBand() = default;
    MapBand(const MapBand&) = delete;
    MapBand& operator=(const MapBand&) = delete;

    int LineLength() const { return lineLength_; }
    // Room for the next band's `lines` lines, for the reader to fill (samples or levels, as the
    // band holds).
    std::uint16_t* SampleLines(int lines);
    std::uint8_t* LevelLines(int lines);

    // Block (bx, by), which this band crosses, as the conversion reads it; cells beyond the map
    // read as 0.
    virtual BandBlock<std::uint16_t> SampleBlock(int bx, int by);
    virtual BandBlock<std::uint8_t> LevelBlock(int bx, int by);

    // The counts of the last band read, by the block along it (block column for a band of rows,
    // block row for one of columns): a reader that scales values clears them, then counts each
    // cell at its place along its line.
    void ClearCounts();
    CellCounts& CountsAt(std::size_t cell_along_line) {
        return counts_[cell_along_line / kBlockSize];
    }
    CellCounts* Counts() { return counts_.data(); }
    CellCounts BlockCounts(int along) const {
        const auto at = static_cast<std::size_t>(along);
        return at < counts_.size() ? counts_[at] : CellCounts{};
    }

  private:
    template <class Cell>
    BandBlock<Cell> BlockOf(const Cell* cells, int bx, int by) const;

    BandDirection direction_;
    int lineLength_;
    int lines_ = 0;
    // Left uninitialised: a reader fills every line of a band before it is converted.
    std::unique_ptr<std::uint16_t[]> samples_;
    std::unique_ptr<std::uint8_t[]> levels_;
    std::vector<CellCounts> counts_;
};

}  // namespace heightconv::maps
