#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "blocks/block_bytes.h"

namespace heightconv::blocks {

// A preview's longer side by default, and at most: a bound on its memory whatever the map.
inline constexpr int kDefaultPreviewSide = 1024;
inline constexpr int kLargestPreviewSide = 4096;

// Which cell of the map each pixel of a preview shows. The picture is the map scaled down so
// that its longer side is `longest` pixels and the other in proportion (at least 1), or the map
// at its own size when that is smaller; pixel (px, py) shows the cell under its centre,
// ((2px + 1) x width / (2 x picture width), likewise down), in whole numbers, so that the same
// map gives the same picture however its blocks arrive.
class PreviewPlan {
  public:
    PreviewPlan(int map_width, int map_height, int longest);

    int MapWidth() const { return mapWidth_; }
    int MapHeight() const { return mapHeight_; }
    int Width() const { return static_cast<int>(cellX_.size()); }
    int Height() const { return static_cast<int>(cellY_.size()); }
    int CellX(int px) const { return cellX_[static_cast<std::size_t>(px)]; }
    int CellY(int py) const { return cellY_[static_cast<std::size_t>(py)]; }
    // The pixels [first, last) across, or down, that show cells of block column bx, or row by.
    std::pair<int, int> PixelsAcross(int bx) const;
    std::pair<int, int> PixelsDown(int by) const;

  private:
    int mapWidth_;
    int mapHeight_;
    std::vector<int> cellX_;
    std::vector<int> cellY_;
    std::vector<int> firstAcross_;  // per block column, and one past the last
    std::vector<int> firstDown_;
};

// The upper heights a preview shows, pixel by pixel, and the least and greatest upper height of
// every block it was given: the same from a block's file bytes, read back or just made.
class PreviewCanvas {
  public:
    explicit PreviewCanvas(const PreviewPlan& plan);

    const PreviewPlan& Plan() const { return plan_; }

    // Takes block (bx, by)'s heights at the pixels that show its cells, and its least and
    // greatest height. Blocks may come from several threads at once, each block once; a block
    // beyond the map is no part of it. Throws Error for bytes that are not a conversion file.
    void AddBlock(int bx, int by, BlockBytes bytes);

    // Whether the block of the pixel's cell was given.
    bool Shown(int px, int py) const { return shown_[Index(px, py)] != 0; }
    std::int16_t HeightAt(int px, int py) const { return heights_[Index(px, py)]; }
    // Whether any block was given; only then are the least and greatest meaningful.
    bool HasBlocks() const { return hasBlocks_; }
    std::int16_t Least() const { return least_; }
    std::int16_t Greatest() const { return greatest_; }

  private:
    std::size_t Index(int px, int py) const {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(plan_.Width()) +
               static_cast<std::size_t>(px);
    }

    PreviewPlan plan_;
    std::vector<std::int16_t> heights_;
    std::vector<std::uint8_t> shown_;  // bytes, not bits: neighbouring blocks write apart
    std::mutex mutex_;                 // guards what follows
    bool hasBlocks_ = false;
    std::int16_t least_ = 0;
    std::int16_t greatest_ = 0;
};

}  // namespace heightconv::blocks
