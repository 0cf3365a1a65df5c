#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "tiles_support.h"

// The tiles command on picture maps, against convert of each block cut out by hand.
namespace heightconv::cli_testing {
namespace {

// Entry i of a palette whose entries all differ, and differ from grey.
std::vector<Colour> MixedPalette() {
    std::vector<Colour> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(ColourOf(i, 255 - i, i * 7 % 256));
    return table;
}

TEST(TilesTest, ASixteenBitPngMapIsConvertOfEachBlockCutOut) {
    Scratch scratch;
    const TestPicture map = Grey16Picture(kMapWidth, kMapHeight, MixedSample);
    scratch.Write("map.png", PictureBytes(map, "PNG"));
    const CliRun run = RunTiles(scratch, {"map.png", "out", "--raw-base", "-5", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto files = FilesIn(scratch.Path("out"));
    EXPECT_EQ(files.size(), 6u);
    for (int bx = 0; bx < 3; ++bx) {
        for (int by = 0; by < 2; ++by) {
            const TestPicture block = map.Part(bx * 256, by * 256, 256, 256);
            EXPECT_TRUE(files.at(BlockFileName(bx, by)) == Converted(scratch, "block.png",
                                                                     PictureBytes(block, "PNG"),
                                                                     {"--raw-base", "-5"}))
                << bx << ", " << by;
        }
    }
}

// A 16-bit grey Adam7-interlaced PNG of MixedSample; false on failure.
bool WriteInterlacedGrey16(const std::string& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Two bytes for each sample. The vector gets its full height here and is not resized later, so
    // the row pointers taken from it stay valid.
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(2 * width));
    std::vector<png_bytep> row_pointers;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // PNG stores 16-bit samples with the high byte first, and the identity transform below
            // swaps nothing, so the order is made here: 0x1234 becomes 0x12, 0x34.
            rows[y][2 * x] = static_cast<png_byte>(MixedSample(x, y) >> 8);
            rows[y][2 * x + 1] = static_cast<png_byte>(MixedSample(x, y) & 0xFF);
        }
        row_pointers.push_back(rows[y].data());
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps this pointer and does not copy the rows, so rows and row_pointers must both
    // live until png_write_png returns. Adam7 goes over the picture in several passes, which is
    // why all rows are ready before writing starts.
    png_set_rows(png, info, row_pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a write that fails this late is reported too.
    return std::fclose(file) == 0;
}

// An interlaced PNG is decoded whole instead of band by band, to the same files.
TEST(TilesTest, AnInterlacedPngMapGivesTheSameFiles) {
    Scratch scratch;
    ASSERT_TRUE(WriteInterlacedGrey16(scratch.Path("interlaced.png"), 512, 300));
    // The same size and samples as the interlaced file, so the interlacing is what differs between
    // the two maps.
    scratch.Write("plain.png", PictureBytes(Grey16Picture(512, 300, MixedSample), "PNG"));
    for (const char* name : {"interlaced", "plain"}) {
        const CliRun run = RunTiles(
            scratch, {std::string(name) + ".png", name, "--edge", "pad", "--jobs", "2", "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const auto plain = FilesIn(scratch.Path("plain"));
    // 512 is 2 blocks across and 300 needs 2 down, the second with 44 lines of map. Checking the
    // count first means that two empty folders cannot pass as equal.
    EXPECT_EQ(plain.size(), 4u);
    EXPECT_TRUE(FilesIn(scratch.Path("interlaced")) == plain);
}

// An 8-bit bitmap with a palette, 600 x 300, padded: the edge blocks are smaller pictures.
TEST(TilesTest, AnEightBitBitmapMapIsConvertOfEachBlockCutOut) {
    const TestPicture map = PalettePicture(600, 300, MixedPalette(), MixedLevel);
    Scratch scratch;
    scratch.Write("map.bmp", PictureBytes(map, "BMP"));
    const CliRun run = RunTiles(
        scratch, {"map.bmp", "out", "--edge", "pad", "--modifier", "-3", "--jobs", "2", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto files = FilesIn(scratch.Path("out"));
    EXPECT_EQ(files.size(), 6u);
    for (int bx = 0; bx < 3; ++bx) {
        for (int by = 0; by < 2; ++by) {
            const TestPicture block = map.Part(bx * 256, by * 256, 256, 256);
            EXPECT_TRUE(files.at(BlockFileName(bx, by)) == Converted(scratch, "block.bmp",
                                                                     PictureBytes(block, "BMP"),
                                                                     {"--modifier", "-3"}))
                << bx << ", " << by;
        }
    }
}

// A shard of a picture map, whose reader decodes the file from its start, still finds each of
// its blocks in the right band, also where the shard holds no block of a band and where there
// are more shards than blocks across (shard 4/6 of 3 x 2 blocks holds block (1, 1) alone).
TEST(TilesTest, AShardOfAPictureMapHoldsTheBlocksOfTheFullRun) {
    Scratch scratch;
    scratch.Write("map.png", Grey16Map());
    scratch.Write("map.bmp", PictureBytes(RgbPicture(kMapWidth, kMapHeight,
                                                     [](int x, int y) {
                                                         const int level = MixedLevel(x, y);
                                                         return ColourOf(level, level, level);
                                                     }),
                                          "BMP"));
    const std::pair<const char*, std::vector<std::string>> shards[] = {
        {"0/6", {"0_0.conv"}},
        {"4/6", {"1_1.conv"}},
        {"5/6", {"2_1.conv"}},
        {"1/2", {"0_1.conv", "1_0.conv", "2_1.conv"}},
    };
    for (const char* map : {"map.png", "map.bmp"}) {
        SCOPED_TRACE(map);
        const std::string full_folder = std::string("full-") + map;
        ASSERT_EQ(RunTiles(scratch, {map, full_folder, "--quiet"}).exitCode, 0);
        const auto full = FilesIn(scratch.Path(full_folder));
        ASSERT_EQ(full.size(), 6u);
        int index = 0;
        for (const auto& [shard, names] : shards) {
            SCOPED_TRACE(shard);
            const std::string folder = std::string("shard-") + map + std::to_string(index++);
            const CliRun run =
                RunTiles(scratch, {map, folder, "--shard", shard, "--jobs", "2", "--quiet"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto files = FilesIn(scratch.Path(folder));
            EXPECT_EQ(NamesOf(files), names);
            for (const auto& [name, bytes] : files)
                EXPECT_TRUE(bytes == full.at(name)) << name;
        }
    }
}

// 8-bit PNGs, with a palette and in colour, 600 x 300, padded: grey levels are taken from the
// colours as each band is read, and the edge blocks are smaller pictures.
TEST(TilesTest, AnEightBitPngMapIsConvertOfEachBlockCutOut) {
    const TestPicture palette_map = PalettePicture(600, 300, MixedPalette(), MixedLevel);
    const TestPicture colour_map = RgbPicture(600, 300, [](int x, int y) {
        return ColourOf(MixedLevel(x, y), MixedLevel(y, x), (x * 3 + y) % 256);
    });
    for (const TestPicture& map : {palette_map, colour_map}) {
        Scratch scratch;
        scratch.Write("map.png", PictureBytes(map, "PNG"));
        const CliRun run = RunTiles(scratch, {"map.png", "out", "--edge", "pad", "--modifier",
                                              "300", "--jobs", "2", "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto files = FilesIn(scratch.Path("out"));
        EXPECT_EQ(files.size(), 6u);
        for (int by = 0; by < 2; ++by) {
            for (int bx = 0; bx < 3; ++bx) {
                const TestPicture block = map.Part(bx * 256, by * 256, 256, 256);
                EXPECT_TRUE(files.at(BlockFileName(bx, by)) == Converted(scratch, "block.png",
                                                                         PictureBytes(block, "PNG"),
                                                                         {"--modifier", "300"}))
                    << bx << ", " << by
                    << (map.pixels == TestPicture::Pixels::Palette ? " palette" : " colour");
            }
        }
    }
}

TEST(TilesTest, APictureRefusesARawSizeAndLayout) {
    Scratch scratch;
    scratch.Write("map.png", Grey16Map());
    // The size given is the picture's true size, so the refusal is about the option being there at
    // all and not about a mismatch.
    const CliRun run = RunTiles(scratch, {"map.png", "out", "--size", "768x512"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(
        run.err.starts_with("heightconv-cli: Options --size and --layout are for raw files "
                            "only: a picture has its own size and order"))
        << run.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
