#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/file_io.h"
#include "core/map_cells.h"

namespace heightconv::maps {

// A PNG file read a row at a time, each row as 8-bit RGB (from any PNG of 8 bits or fewer,
// transparency dropped) or as one big-endian 16-bit grey sample per pixel (16-bit grey; a
// 16-bit colour file is refused). Every failure throws Error.
class PngRowReader {
  public:
    // Reads the header. Refuses a side above 16,384 pixels or more than `max_pixels` in all,
    // before taking any memory for rows.
    PngRowReader(const std::string& path, std::uint64_t max_pixels);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    CellValues Values() const { return values_; }
    // An interlaced picture spreads every row over several passes through the file.
    bool Interlaced() const { return passes_ > 1; }
    std::size_t RowBytes() const { return rowBytes_; }

    // A non-interlaced picture: the next `count` rows, one after another in `rows`.
    void ReadRows(std::uint32_t count, png_byte* rows);
    // Any picture: the first `kept_rows` rows into `kept`; the others pass through `discarded`
    // (one row), since an interlaced picture visits every row in each pass.
    void ReadAllRows(std::uint32_t kept_rows, png_byte* kept, png_byte* discarded);
    void Close();

    struct State;

  private:
    InputFile file_;
    std::unique_ptr<State> state_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    CellValues values_ = CellValues::Levels;
    int passes_ = 1;
    std::size_t rowBytes_ = 0;
};

}  // namespace heightconv::maps
