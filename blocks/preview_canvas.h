#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "blocks/block_bytes.h"

namespace heightconv::blocks {

// A preview's longer side by default, and at most: a bound on its memory whatever the map.
inline constexpr int kDefaultPreviewSide = 1024;
inline constexpr int kLargestPreviewSide = 4096;

// Which cells of the map each pixel of a preview shows. The picture is the map scaled down so
// that its longer side is `longest` pixels and the other in proportion (at least 1), or the map
// at its own size when that is smaller. The pixels split the cells between them: pixel px
// across has the cells from px x width / picture width up to (px + 1) x width / picture width
// (rounded down, the last one left out), likewise down. The cell under its centre,
// ((2px + 1) x width / (2 x picture width), likewise down), tells in which block a pixel lies
// for the grid. All in whole numbers, so that the same map gives the same picture however its
// blocks arrive.
class PreviewPlan {
  public:
    PreviewPlan(int map_width, int map_height, int longest);

    int MapWidth() const { return mapWidth_; }
    int MapHeight() const { return mapHeight_; }
    int Width() const { return static_cast<int>(cellX_.size()); }
    int Height() const { return static_cast<int>(cellY_.size()); }
    int CellX(int px) const { return cellX_[static_cast<std::size_t>(px)]; }
    int CellY(int py) const { return cellY_[static_cast<std::size_t>(py)]; }
    // The pixels [first, last) across, or down, whose centre cell lies in block column bx, or
    // row by.
    std::pair<int, int> PixelsAcross(int bx) const;
    std::pair<int, int> PixelsDown(int by) const;
    // The cells [first, last) under pixel px across, or py down.
    std::pair<int, int> CellsAcross(int px) const { return CellsOf(underX_, px); }
    std::pair<int, int> CellsDown(int py) const { return CellsOf(underY_, py); }
    // The pixel that cell x across, or y down, lies under.
    int PixelAcross(int x) const { return PixelOf(x, Width(), mapWidth_); }
    int PixelDown(int y) const { return PixelOf(y, Height(), mapHeight_); }

  private:
    static std::pair<int, int> CellsOf(const std::vector<int>& under, int pixel) {
        const auto at = static_cast<std::size_t>(pixel);
        return {under[at], under[at + 1]};
    }
    static int PixelOf(int cell, int pixels, int cells) {
        return static_cast<int>(((std::int64_t{cell} + 1) * pixels - 1) / cells);
    }

    int mapWidth_;
    int mapHeight_;
    std::vector<int> cellX_;
    std::vector<int> cellY_;
    std::vector<int> underX_;  // the first cell under each pixel, then the map's side
    std::vector<int> underY_;
    std::vector<int> firstAcross_;  // per block column, and one past the last
    std::vector<int> firstDown_;
};

// The upper heights a preview shows, pixel by pixel, and the least and greatest upper height of
// every block it was given: the same from a block's file bytes, read back or just made. Each
// pixel shows the mean of the upper heights of the cells under it, of the blocks given, so that
// a smooth slope scaled down stays smooth. Memory: 8 bytes a pixel, and a byte a block.
class PreviewCanvas {
  public:
    explicit PreviewCanvas(const PreviewPlan& plan);

    const PreviewPlan& Plan() const { return plan_; }

    // Adds block (bx, by)'s cells to the pixels they lie under, and takes its least and
    // greatest height, of its cells within the map. Blocks may come from several threads at
    // once, each block once; a block beyond the map is no part of it. Throws Error for bytes
    // that are not a conversion file.
    void AddBlock(int bx, int by, BlockBytes bytes);

    // Once every block is in: each pixel's sum becomes its mean. Then, and only then, the
    // pixels can be read.
    void Settle();

    // Whether a block given has a cell under the pixel.
    bool Shown(int px, int py) const { return !std::isnan(HeightAt(px, py)); }
    // The mean upper height under the pixel, NaN where it shows nothing.
    double HeightAt(int px, int py) const { return std::bit_cast<double>(sums_[Index(px, py)]); }
    // Whether any block was given; only then are the least and greatest meaningful.
    bool HasBlocks() const { return hasBlocks_; }
    std::int16_t Least() const { return least_; }
    std::int16_t Greatest() const { return greatest_; }

  private:
    std::size_t Index(int px, int py) const {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(plan_.Width()) +
               static_cast<std::size_t>(px);
    }
    // Adds one row of a block's pixel sums to the picture's.
    void AddPixelRow(int py, int first_px, const std::int64_t* sums, int count, bool shared_row,
                     const std::uint8_t* shared_column);
    // How many cells under the pixel lie in blocks given.
    std::int64_t CellsShown(int px, int py) const;

    PreviewPlan plan_;
    int blockColumns_;
    std::vector<std::int64_t> sums_;   // each pixel's sum of heights, then its mean's bits
    std::vector<std::uint8_t> given_;  // each block's, bytes so that blocks write apart
    bool settled_ = false;
    std::mutex mutex_;  // guards what follows
    bool hasBlocks_ = false;
    std::int16_t least_ = 0;
    std::int16_t greatest_ = 0;
};

}  // namespace heightconv::blocks
