#include "mosaic_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gdal_raster.h"
#include "tests/support/scratch.h"
#include "tests/support/test_pictures.h"

namespace heightconv::cli_testing {

std::uint16_t Sample64(int x, int y) {
    // The mask clears the low six bits, rounding down to a multiple of 64: 1000 becomes 960.
    return static_cast<std::uint16_t>(MixedSample(x, y) & 0xFFC0);
}

std::string RawMapOf(int width, int height, bool rows,
                     const std::function<std::uint16_t(int, int)>& sample) {
    std::string bytes;
    // A line is a row or a column, depending on the order; the sample function gets x first in
    // both cases.
    const int lines = rows ? height : width;
    const int along = rows ? width : height;
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k < along; ++k) {
            const std::uint16_t value = rows ? sample(k, line) : sample(line, k);
            bytes.push_back(static_cast<char>(value & 0xFF));
            bytes.push_back(static_cast<char>(value >> 8));
        }
    }
    return bytes;
}

CliRun RunIn(const Scratch& scratch, const std::string& command,
             std::vector<std::string> arguments) {
    // The vector is taken by value, so the command can be put in front without changing the
    // caller's list.
    arguments.insert(arguments.begin(), command);
    return RunCli(arguments, scratch.Folder());
}

std::vector<std::uint16_t> CellsFrom(int width, int height,
                                     const std::function<std::uint16_t(int, int)>& cell) {
    std::vector<std::uint16_t> cells;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            cells.push_back(cell(x, y));
    }
    return cells;
}

namespace {

std::vector<std::uint16_t> RawCells(const std::string& path, int width, int height,
                                    const std::string& layout) {
    const std::string bytes = testing::ReadWholeFile(path);
    // The exact size is checked before any indexing, since the reader below has no bounds check. A
    // 768 x 512 map must hold 786432 bytes.
    if (bytes.size() != std::size_t{2} * width * height) {
        ADD_FAILURE() << path << " holds " << bytes.size() << " bytes";
        return {};
    }
    const auto sample = [&](std::size_t k) {
        // Where char is signed, a byte from 0x80 up would be extended with ones and spoil the high
        // byte; the casts prevent that.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                          static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
    };
    return CellsFrom(width, height, [&](int x, int y) {
        // In a 768 x 512 map, cell (1, 2) is number 2 x 768 + 1 = 1537 by rows and 1 x 512 + 2 =
        // 514 by columns.
        return layout == "rows" ? sample(std::size_t(y) * width + x)
                                : sample(std::size_t(x) * height + y);
    });
}

std::vector<std::uint16_t> PictureCells(const std::string& path, int width, int height, int bits) {
    const bool bitmap = path.ends_with(".bmp");
    const testing::ReadPicture image =
        bitmap ? testing::ReadBackBitmap(path) : testing::ReadBackPng(path);
    const std::string format = bits == 16 ? "grey 16" : bitmap ? "bitmap 8" : "grey 8";
    if (image.width != width || image.height != height || image.format != format ||
        !image.failure.empty()) {
        ADD_FAILURE() << path << ": " << image.width << " x " << image.height << ", format "
                      << image.format << " " << image.failure;
        return {};
    }
    if (bitmap) {
        EXPECT_EQ(image.palette.size(), 256u);
        for (int k = 0; k < 256 && k < static_cast<int>(image.palette.size()); ++k)
            EXPECT_EQ(image.palette[k], testing::ColourOf(k, k, k)) << "palette entry " << k;
    }
    return CellsFrom(width, height,
                     [&](int x, int y) { return static_cast<std::uint16_t>(image.At(x, y)); });
}

}  // namespace

std::vector<std::uint16_t> CellsOf(const std::string& path, int width, int height, int bits,
                                   const std::string& layout) {
    if (path.ends_with(".tif")) {
        const GdalRaster raster = ReadGdalRaster(path);
        EXPECT_EQ(raster.failure, "");
        EXPECT_EQ(raster.width, width);
        EXPECT_EQ(raster.height, height);
        EXPECT_EQ(raster.bands, 1);
        EXPECT_EQ(raster.type, bits == 16 ? "UInt16" : "Byte");
        EXPECT_EQ(raster.blockWidth, 256);
        EXPECT_EQ(raster.blockHeight, 256);
        EXPECT_EQ(raster.compression, "DEFLATE");
        return raster.cells;
    }
    if (!layout.empty())
        return RawCells(path, width, height, layout);
    return PictureCells(path, width, height, bits);
}

// Subfolders are searched as well, but only the bare file names are returned, without their
// folders.
std::vector<std::string> TemporaryNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".heightconv-"))
            names.push_back(name);
    }
    return names;
}

}  // namespace heightconv::cli_testing
