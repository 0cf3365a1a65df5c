#include "bench/grey_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "maps/map_writer.h"

namespace heightconv {
namespace {

constexpr int kStripRows = 256;

}  // namespace

void WriteGreyBitmap(const std::string& path, int side) {
    // The writer that mosaic writes bitmaps with: a grey palette, the rows bottom-up.
    const auto writer = maps::OpenBitmapMapWriter(path, side, side);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(side) * kStripRows);
    for (int first_row = 0; first_row < side; first_row += kStripRows) {
        const int rows = std::min(kStripRows, side - first_row);
        for (int dy = 0; dy < rows; ++dy) {
            for (int x = 0; x < side; ++x) {
                levels[static_cast<std::size_t>(dy) * side + x] =
                    static_cast<std::uint8_t>(x * 7 + (first_row + dy) * 13);
            }
        }
        maps::MapStrip strip;
        strip.firstRow = first_row;
        strip.rows = rows;
        strip.width = side;
        strip.levels = levels.data();
        writer->WriteStrip(strip);
    }
    writer->Finish();
}

}  // namespace heightconv
