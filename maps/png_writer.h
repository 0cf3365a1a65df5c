#pragma once

#include <png.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_io.h"

namespace heightconv::maps {

// A PNG encoded a row at a time into a file. Every failure throws Error: the file's own message
// when it cannot be written ("Disk full"), else why libpng cannot encode.
class PngWriter {
  public:
    // Starts a picture of width x height pixels of `bit_depth` bits and `colour_type`
    // (PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGBA ...), with text chunks of keyword and text.
    PngWriter(OutputFile& file, int width, int height, int bit_depth, int colour_type,
              const std::vector<std::pair<std::string, std::string>>& texts = {});
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The next row, its samples big-endian when they have 16 bits, as PNG stores them.
    void WriteRow(const png_byte* row);
    // After the last row: the end of the picture, every byte handed to the file.
    void Finish();

    struct State;

  private:
    [[noreturn]] void Fail();

    // Destroyed also when the constructor fails.
    struct Structs {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Structs() { png_destroy_write_struct(&png, &info); }
    };

    std::unique_ptr<State> state_;
    Structs structs_;
};

}  // namespace heightconv::maps
