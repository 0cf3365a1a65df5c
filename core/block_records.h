#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/conversion_file.h"
#include "core/height_store.h"
#include "core/map_cells.h"

namespace heightconv {

// One block's cells where they lie in a band of a map held in memory: lines of cells, one map
// row or one map column each, `lineStride` cells apart. Cells beyond the lines or beyond the
// cells present along them read as 0, as beyond the edge of a map.
template <class Cell>
struct BandBlock {
    const Cell* first = nullptr;        // cell (0, 0) of the block
    std::ptrdiff_t lineStride = 0;      // cells from the start of a line to the start of the next
    int lines = 0;                      // lines present, 0..256
    int cellsPerLine = 0;               // cells present along each line, 0..256
    CellOrder order = CellOrder::Rows;  // a line is a row (one y), or a column (one x)
};

// A conversion file in memory whose header is set once and whose records are rewritten for
// each block, in one pass from a band's cells: the batch path. It applies the rules of
// ConvertRawSamples and ConvertHeightmap and the layout of ConversionFileBytes, byte for byte.
class ConversionFileBuffer {
  public:
    explicit ConversionFileBuffer(const HeaderBlock& header);

    // The raw rule: base + 8 * round-half-even(sample / 64), 16-bit wrap.
    void ConvertSamples(const BandBlock<std::uint16_t>& block, std::int32_t raw_base);
    // The picture rule: (level - 256) * modifier, 16-bit wrap.
    void ConvertLevels(const BandBlock<std::uint8_t>& block, std::int32_t height_modifier);

    std::span<const std::byte, kConversionFileSize> Bytes() const {
        return std::span<const std::byte, kConversionFileSize>(bytes_.get(), kConversionFileSize);
    }

    // Writes the file with one write under a temporary name beside `path`, renamed over it once
    // complete. Throws Error.
    void WriteFile(const std::string& path) const;

  private:
    std::unique_ptr<std::byte[]> bytes_;
};

}  // namespace heightconv
