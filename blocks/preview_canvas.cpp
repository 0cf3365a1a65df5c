#include "blocks/preview_canvas.h"

#include <algorithm>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv::blocks {
namespace {

// The picture's side for a map side, when the other side of the map is the longer one.
int ScaledSide(int side, int longer_side, int longest) {
    if (longer_side <= longest)
        return side;
    const std::int64_t scaled =
        (std::int64_t{side} * longest * 2 + longer_side) / (std::int64_t{longer_side} * 2);
    return static_cast<int>(std::max<std::int64_t>(scaled, 1));
}

// The cell under the centre of each of `pixels` pixels spread over `cells` cells.
std::vector<int> CentreCells(int pixels, int cells) {
    std::vector<int> centre(static_cast<std::size_t>(pixels));
    for (int p = 0; p < pixels; ++p) {
        centre[static_cast<std::size_t>(p)] =
            static_cast<int>((std::int64_t{2} * p + 1) * cells / (std::int64_t{2} * pixels));
    }
    return centre;
}

// For each block along a side, the first pixel whose cell lies in it or beyond; then the end.
std::vector<int> FirstPixels(const std::vector<int>& centre, int cells) {
    const int blocks = (cells + kBlockSize - 1) / kBlockSize;
    std::vector<int> first(static_cast<std::size_t>(blocks) + 1);
    std::size_t pixel = 0;
    for (int block = 0; block <= blocks; ++block) {
        while (pixel < centre.size() && centre[pixel] < block * kBlockSize)
            ++pixel;
        first[static_cast<std::size_t>(block)] = static_cast<int>(pixel);
    }
    return first;
}

std::pair<int, int> PixelsOf(const std::vector<int>& first, int block) {
    if (block < 0 || block + 1 >= std::ssize(first))
        return {0, 0};
    return {first[static_cast<std::size_t>(block)], first[static_cast<std::size_t>(block) + 1]};
}

}  // namespace

PreviewPlan::PreviewPlan(int map_width, int map_height, int longest)
    : mapWidth_(map_width), mapHeight_(map_height) {
    const int longer = std::max(map_width, map_height);
    cellX_ = CentreCells(ScaledSide(map_width, longer, longest), map_width);
    cellY_ = CentreCells(ScaledSide(map_height, longer, longest), map_height);
    firstAcross_ = FirstPixels(cellX_, map_width);
    firstDown_ = FirstPixels(cellY_, map_height);
}

std::pair<int, int> PreviewPlan::PixelsAcross(int bx) const {
    return PixelsOf(firstAcross_, bx);
}

std::pair<int, int> PreviewPlan::PixelsDown(int by) const {
    return PixelsOf(firstDown_, by);
}

PreviewCanvas::PreviewCanvas(const PreviewPlan& plan)
    : plan_(plan),
      heights_(static_cast<std::size_t>(plan.Width()) * static_cast<std::size_t>(plan.Height())),
      shown_(heights_.size(), 0) {}

void PreviewCanvas::AddBlock(int bx, int by, BlockBytes bytes) {
    const auto [left, right] = plan_.PixelsAcross(bx);
    const auto [top, bottom] = plan_.PixelsDown(by);
    if (bx * std::int64_t{kBlockSize} >= plan_.MapWidth() ||
        by * std::int64_t{kBlockSize} >= plan_.MapHeight()) {
        return;
    }
    unsigned first_words = 0;
    std::int16_t least = INT16_MAX;
    std::int16_t greatest = INT16_MIN;
    for (int i = 0; i < kCellCount; ++i) {
        const std::byte* record = RecordOf(bytes, i);
        first_words |= GetWord(record);
        const auto height = static_cast<std::int16_t>(GetWord(record + kWordBytes));
        least = std::min(least, height);
        greatest = std::max(greatest, height);
    }
    if (first_words != 0) {
        for (int i = 0; i < kCellCount; ++i) {
            if (const std::uint16_t first = GetWord(RecordOf(bytes, i)))
                throw Error(messages::ConversionFileRecord(i % kBlockSize, i / kBlockSize, first));
        }
    }
    for (int py = top; py < bottom; ++py) {
        const int y = plan_.CellY(py) - by * kBlockSize;
        for (int px = left; px < right; ++px) {
            const int x = plan_.CellX(px) - bx * kBlockSize;
            heights_[Index(px, py)] =
                static_cast<std::int16_t>(UpperHeightWord(bytes, y * kBlockSize + x));
            shown_[Index(px, py)] = 1;
        }
    }
    std::lock_guard lock(mutex_);
    least_ = hasBlocks_ ? std::min(least_, least) : least;
    greatest_ = hasBlocks_ ? std::max(greatest_, greatest) : greatest;
    hasBlocks_ = true;
}

}  // namespace heightconv::blocks
