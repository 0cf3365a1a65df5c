// Writes the seed corpora of the PNG map and conversion-file fuzzers:
//   map_fuzz_seeds PNG_FOLDER CONVERSION_FOLDER
// PNG maps of every colour type the readers take, 8 and 16 bits, plain and interlaced, each
// forced to one row filter; and conversion files of both rules, with a few broken ones.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"

namespace {

using namespace heightconv;

// One picture to encode. The name becomes the file name without its extension, and the other
// fields go to libpng as they stand, so colour type and depth must be a pair that PNG allows.
struct PngSeed {
    const char* name;
    int colourType;
    int depth;
    int interlace;
    int filter;
    int width;
    int height;
};

// The sizes lie on both sides of 256 in each direction: 300 by 260 exceeds it both ways, 257 by 20
// by a single column, and 17 by 9 stays below.
constexpr PngSeed kPngSeeds[] = {
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE, PNG_FILTER_NONE, 300, 260},
    {"grey16-sub", PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE, PNG_FILTER_SUB, 257, 20},
    {"grey16-adam7", PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_ADAM7, PNG_FILTER_PAETH, 40, 300},
    {"grey16-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, PNG_INTERLACE_NONE, PNG_FILTER_UP, 17, 9},
    {"grey8-avg", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, PNG_FILTER_AVG, 270, 270},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, PNG_INTERLACE_NONE, PNG_FILTER_NONE, 31, 7},
    {"grey1-adam7", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_ADAM7, PNG_FILTER_NONE, 33, 33},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_FILTER_PAETH, 260, 10},
    {"palette2-adam7", PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_ADAM7, PNG_FILTER_SUB, 13, 300},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_FILTER_UP, 300, 4},
    {"rgba8-adam7", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7, PNG_FILTER_AVG, 20, 20},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, PNG_FILTER_NONE, 4, 4},  // refused
};

bool WritePng(const std::string& path, const PngSeed& seed) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, seed.width, seed.height, seed.depth, seed.colourType, seed.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, seed.filter);
    if (seed.colourType == PNG_COLOR_TYPE_PALETTE) {
        // A table of 4 colours at 2 bits and 256 at 8 bits gives every index that the row bytes
        // can form an entry. The casts keep the low eight bits: entry 100 has red 300 - 256 = 44.
        std::vector<png_color> palette(1u << seed.depth);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i),
                          static_cast<png_byte>(i * 7)};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    // Writes the header and the palette, so both have to be set before this call.
    png_write_info(png, info);
    // Rows are packed: 33 pixels of 1 bit take 5 bytes, 300 pixels of 16 bits take 600.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<png_byte> row(row_bytes);
    // Seven passes for Adam7, otherwise one. libpng picks the pixels of each pass itself, so every
    // pass must hand it all the full rows again.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < seed.height; ++y) {
            // The bytes depend on nothing but i and y, so a row is the same in every pass and the
            // seeds are the same in every run. For i = 2 and y = 3 the byte is 26 + 21 + 1 = 48.
            for (std::size_t i = 0; i < row_bytes; ++i)
                row[i] = static_cast<png_byte>(i * 13 + y * 7 + (i ^ y));
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides too.
    return std::fclose(file) == 0;
}

bool WriteBytes(const std::string& path, const std::vector<std::byte>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first in the condition so that it also happens after a short write.
    return std::fclose(file) == 0 && written;
}

// One store serves three conversions in turn. The bytes are taken after each, before the next
// conversion changes the store.
bool WriteConversionSeeds(const std::string& folder) {
    auto store = std::make_unique<HeightStore>();
    store->HeaderWords = BuildHeader("22", "23");
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            // The largest value is 255 * 64 + 255 * 96 = 40800, so the samples never wrap.
            store->RawSamples[x][y] = static_cast<std::uint16_t>((x * 64 + y * 96) % 65536);
            // Heights run from 63 to 103: x = 10 and y = 20 give 63 + 50 % 41 = 72.
            store->Heightmap[x][y] = static_cast<std::uint8_t>(63 + (x + 2 * y) % 41);
        }
    }
    ConvertRawSamples(*store, -8192);
    auto raw = ConversionFileBytes(*store);
    ConvertHeightmap(*store, 18);
    const auto picture = ConversionFileBytes(*store);
    store->HeaderWords = BuildHeader("5", "7");
    ConvertRawSamples(*store, 30000);
    const auto odd_header = ConversionFileBytes(*store);
    // The broken files start as copies of the good one, which is still written whole below.
    auto short_file = raw;
    short_file.resize(1000);
    auto bad_record = raw;
    bad_record[kHeaderBytes + 6 * 300] = std::byte{1};
    // The first failure stops the chain and leaves the files written before it.
    return WriteBytes(folder + "/raw.conv", raw) && WriteBytes(folder + "/picture.conv", picture) &&
           WriteBytes(folder + "/header.conv", odd_header) &&
           WriteBytes(folder + "/short.conv", short_file) &&
           WriteBytes(folder + "/record.conv", bad_record);
}

}  // namespace

// Returns 2 for a wrong call and 1 for a failed write. Both folders must exist already, since
// fopen creates none.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: map_fuzz_seeds PNG_FOLDER CONVERSION_FOLDER\n");
        return 2;
    }
    for (const PngSeed& seed : kPngSeeds) {
        if (!WritePng(std::string(argv[1]) + "/" + seed.name + ".png", seed)) {
            std::fprintf(stderr, "map_fuzz_seeds: cannot write %s\n", seed.name);
            return 1;
        }
    }
    return WriteConversionSeeds(argv[2]) ? 0 : 1;
}
