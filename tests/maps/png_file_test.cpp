#include "maps/png_file.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli_fixtures.h"
#include "core/error.h"

namespace heightconv::maps {
namespace {

using cli_testing::MixedSample;
using cli_testing::PictureBytes;
using cli_testing::Scratch;

std::string BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + body +
           BigEndian32(static_cast<std::uint32_t>(crc));
}

// A PNG that stops after its header; the header alone claims the size and format.
std::string HeaderOnlyPng(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    const std::string header = BigEndian32(width) + BigEndian32(height) +
                               std::string{static_cast<char>(depth), static_cast<char>(colour)} +
                               std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header);
}

// An interlaced 16-bit grey PNG written by libpng itself.
bool WriteInterlacedPng(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> pixels(2 * width * height);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = pixels.data() + 2 * width * y;
        for (int x = 0; x < width; ++x) {
            rows[y][2 * x] = static_cast<png_byte>(MixedSample(x, y) >> 8);
            rows[y][2 * x + 1] = static_cast<png_byte>(MixedSample(x, y));
        }
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::string MessageOfReading(const std::string& path) {
    try {
        ReadPngFile(path);
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// The header and the start of the pixel data, where the reader first sees the whole header.
std::string HeaderPng(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    return HeaderOnlyPng(width, height, depth, colour) + Chunk("IDAT", "xx");
}

TEST(PngFileTest, ReadsTheTopLeftOfAnInterlacedPicture) {
    Scratch scratch;
    ASSERT_TRUE(WriteInterlacedPng(scratch.Path("in.png"), 300, 270));
    const PngContent content = ReadPngFile(scratch.Path("in.png"));
    ASSERT_EQ(content.values, CellValues::Samples);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ((*content.samples)[x][y], MixedSample(x, y)) << x << ", " << y;
    }
}

cli_testing::TestPicture Grey16(int width, int height) {
    return cli_testing::Grey16Picture(width, height, MixedSample);
}

// All but the last quarter of a file, and so of its image data (and its end chunk).
std::string CutShort(const std::string& bytes) {
    return bytes.substr(0, bytes.size() * 3 / 4);
}

struct HostileCase {
    const char* name;
    std::string bytes;
    std::string message;
};

TEST(PngFileTest, RefusesHostileFilesWithAMessage) {
    Scratch scratch;
    const HostileCase cases[] = {
        {"claims a million by a million pixels", HeaderPng(1'000'000, 1'000'000, 8, 0),
         "PNG image is too large"},
        {"claims 20000 x 2000 pixels", HeaderPng(20000, 2000, 16, 0), "PNG image is too large"},
        {"16-bit colour", HeaderPng(4, 4, 16, 2),
         "A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or as "
         "8-bit for picture levels"},
        {"ends after the header", HeaderOnlyPng(4, 4, 8, 0),
         "PNG image data ends early: the file is cut short"},
        {"cut short inside its image data", CutShort(PictureBytes(Grey16(64, 64), "PNG")),
         "PNG image data ends early: the file is cut short"},
        {"a width of 2^31", HeaderPng(0x80000000u, 4, 8, 0), "PNG image is too large"},
        {"a height of 2^32 - 1", HeaderPng(4, 0xFFFFFFFFu, 16, 0), "PNG image is too large"},
        {"not a PNG", "GIF89a and more bytes", "PNG image is not valid (Not a PNG file)"},
        {"a bad header checksum", HeaderOnlyPng(4, 4, 8, 0).replace(29, 1, "\x01"),
         "PNG image is not valid (IHDR: CRC error)"},
        {"an impossible bit depth", HeaderOnlyPng(4, 4, 7, 0),
         "PNG image is not valid (Invalid IHDR data)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOfReading(scratch.Write("in.png", c.bytes)), c.message);
    }
    EXPECT_EQ(MessageOfReading(scratch.Path("missing.png")), "File not found");
}

}  // namespace
}  // namespace heightconv::maps
