#include "blocks/preview_canvas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "blocks/block_messages.h"
#include "core/error.h"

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

// The first cell under each of `pixels` pixels spread over `cells` cells, then `cells`.
std::vector<int> FirstCellsUnder(int pixels, int cells) {
    std::vector<int> first(static_cast<std::size_t>(pixels) + 1);
    for (int p = 0; p <= pixels; ++p)
        first[static_cast<std::size_t>(p)] = static_cast<int>(std::int64_t{p} * cells / pixels);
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
    underX_ = FirstCellsUnder(Width(), map_width);
    underY_ = FirstCellsUnder(Height(), map_height);
}

std::pair<int, int> PreviewPlan::PixelsAcross(int bx) const {
    return PixelsOf(firstAcross_, bx);
}

std::pair<int, int> PreviewPlan::PixelsDown(int by) const {
    return PixelsOf(firstDown_, by);
}

PreviewCanvas::PreviewCanvas(const PreviewPlan& plan)
    : plan_(plan),
      blockColumns_((plan.MapWidth() + kBlockSize - 1) / kBlockSize),
      sums_(static_cast<std::size_t>(plan.Width()) * static_cast<std::size_t>(plan.Height())),
      given_(static_cast<std::size_t>(blockColumns_) *
             static_cast<std::size_t>((plan.MapHeight() + kBlockSize - 1) / kBlockSize)) {}

void PreviewCanvas::AddBlock(int bx, int by, BlockBytes bytes) {
    const std::int64_t left = std::int64_t{bx} * kBlockSize;
    const std::int64_t top = std::int64_t{by} * kBlockSize;
    if (bx < 0 || by < 0 || left >= plan_.MapWidth() || top >= plan_.MapHeight())
        return;
    const int x0 = static_cast<int>(left);
    const int y0 = static_cast<int>(top);
    const int across = std::min(kBlockSize, plan_.MapWidth() - x0);
    const int down = std::min(kBlockSize, plan_.MapHeight() - y0);
    unsigned first_words = 0;
    std::int16_t least = INT16_MAX;
    std::int16_t greatest = INT16_MIN;
    for (int i = 0; i < kCellCount; ++i) {
        const std::byte* record = RecordOf(bytes, i);
        first_words |= GetWord(record);
        if (i % kBlockSize >= across || i / kBlockSize >= down)
            continue;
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

    // The pixels the block's cells lie under, and which of them other blocks share.
    const int first_px = plan_.PixelAcross(x0);
    const int pixels_across = plan_.PixelAcross(x0 + across - 1) - first_px + 1;
    std::array<int, kBlockSize> pixel_of{};
    for (int x = 0; x < across; ++x)
        pixel_of[static_cast<std::size_t>(x)] = plan_.PixelAcross(x0 + x) - first_px;
    std::array<std::uint8_t, kBlockSize> shared_column{};
    for (int p = 0; p < pixels_across; ++p) {
        const auto [first, last] = plan_.CellsAcross(first_px + p);
        shared_column[static_cast<std::size_t>(p)] = first < x0 || last > x0 + across;
    }
    std::array<std::int64_t, kBlockSize> row{};
    int py = plan_.PixelDown(y0);
    const auto add_row = [&] {
        const auto [first, last] = plan_.CellsDown(py);
        AddPixelRow(py, first_px, row.data(), pixels_across, first < y0 || last > y0 + down,
                    shared_column.data());
        row.fill(0);
    };
    for (int y = 0; y < down; ++y) {
        if (plan_.PixelDown(y0 + y) != py) {
            add_row();
            py = plan_.PixelDown(y0 + y);
        }
        for (int x = 0; x < across; ++x) {
            row[static_cast<std::size_t>(pixel_of[static_cast<std::size_t>(x)])] +=
                static_cast<std::int16_t>(UpperHeightWord(bytes, y * kBlockSize + x));
        }
    }
    add_row();
    given_[static_cast<std::size_t>(by) * static_cast<std::size_t>(blockColumns_) +
           static_cast<std::size_t>(bx)] = 1;

    std::lock_guard lock(mutex_);
    least_ = hasBlocks_ ? std::min(least_, least) : least;
    greatest_ = hasBlocks_ ? std::max(greatest_, greatest) : greatest;
    hasBlocks_ = true;
}

void PreviewCanvas::AddPixelRow(int py, int first_px, const std::int64_t* sums, int count,
                                bool shared_row, const std::uint8_t* shared_column) {
    for (int p = 0; p < count; ++p) {
        std::int64_t& sum = sums_[Index(first_px + p, py)];
        // A pixel under two blocks may be added to from two threads at once.
        if (shared_row || shared_column[p] != 0)
            std::atomic_ref<std::int64_t>(sum).fetch_add(sums[p], std::memory_order_relaxed);
        else
            sum += sums[p];
    }
}

std::int64_t PreviewCanvas::CellsShown(int px, int py) const {
    const auto [left, right] = plan_.CellsAcross(px);
    const auto [top, bottom] = plan_.CellsDown(py);
    std::int64_t cells = 0;
    for (int by = top / kBlockSize; by <= (bottom - 1) / kBlockSize; ++by) {
        const int down = std::min(bottom, (by + 1) * kBlockSize) - std::max(top, by * kBlockSize);
        for (int bx = left / kBlockSize; bx <= (right - 1) / kBlockSize; ++bx) {
            if (given_[static_cast<std::size_t>(by) * static_cast<std::size_t>(blockColumns_) +
                       static_cast<std::size_t>(bx)] == 0)
                continue;
            const int across =
                std::min(right, (bx + 1) * kBlockSize) - std::max(left, bx * kBlockSize);
            cells += std::int64_t{across} * down;
        }
    }
    return cells;
}

void PreviewCanvas::Settle() {
    if (settled_)
        return;
    settled_ = true;
    for (int py = 0; py < plan_.Height(); ++py) {
        for (int px = 0; px < plan_.Width(); ++px) {
            std::int64_t& sum = sums_[Index(px, py)];
            const std::int64_t cells = CellsShown(px, py);
            const double mean = cells == 0 ? std::numeric_limits<double>::quiet_NaN()
                                           : static_cast<double>(sum) / static_cast<double>(cells);
            sum = std::bit_cast<std::int64_t>(mean);
        }
    }
}

}  // namespace heightconv::blocks
