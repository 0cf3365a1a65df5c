#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "gdal_fixtures.h"
#include "tiles_support.h"

// tiles of rasters read through GDAL, against tiles of the same samples written as a 16-bit PNG
// or a raw map: the expected samples come from the values the test wrote, by the rules.
namespace heightconv::cli_testing {
namespace {

// Widens the sample to double, which holds every 16-bit value exactly, so the raster's cells equal
// the samples in the PNG or raw map.
double Mixed(int x, int y) {
    return MixedSample(x, y);
}

struct TiffCase {
    // Also names the raster file and its output folder, so it must be unique and fit for a file
    // name.
    const char* name;
    std::vector<std::string> options;  // GTiff's creation options
    std::string layout;                // what GDAL then finds
};

// How a TIFF stores its samples must not show in the blocks, so one expected result serves for
// strips, compressed tiles and big-endian data.
TEST(RasterTilesTest, UInt16GeoTiffsGiveTheBlocksOfTheSameSamplesInAPng) {
    Scratch scratch;
    constexpr int kWidth = 600;
    constexpr int kHeight = 300;
    scratch.Write("map.png", PictureBytes(Grey16Picture(kWidth, kHeight, MixedSample), "PNG"));
    const auto expected = Tiled(scratch, "map.png", "png", {"--edge", "pad"});
    // Blocks are 256 samples wide and high: 600 columns pad to 3 blocks and 300 rows to 2, which
    // makes 6.
    ASSERT_EQ(expected.size(), 6u);
    // A row is 600 x 2 = 1200 bytes, and GDAL by default fills strips of up to 8192 bytes, hence 6
    // rows to a strip where no block size is given.
    const TiffCase cases[] = {
        {"striped", {}, "600x6 uncompressed"},
        {"tiled-deflate",
         {"TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=64", "COMPRESS=DEFLATE"},
         "128x64 DEFLATE"},
        {"big-endian-lzw", {"ENDIANNESS=BIG", "COMPRESS=LZW", "PREDICTOR=2"}, "600x6 LZW"},
    };
    for (const TiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".tif";
        ASSERT_TRUE(
            WriteRaster(scratch.Path(name),
                        {"GTiff", "UInt16", kWidth, kHeight, {Mixed}, std::nullopt, c.options}));
        // Confirms that GDAL really made the layout the case is about; if an option were ignored,
        // the comparison below would pass without testing it.
        EXPECT_EQ(RasterLayout(scratch.Path(name)), c.layout);
        EXPECT_TRUE(Tiled(scratch, name, c.name, {"--edge", "pad", "--jobs", "2"}) == expected);
    }
    // A TIFF starts with its byte order: MM for big-endian, II for little-endian. The striped file
    // sets no order and so takes the machine's own.
    EXPECT_EQ(scratch.Read("big-endian-lzw.tif").substr(0, 2), "MM");
    EXPECT_EQ(scratch.Read("striped.tif").substr(0, 2), "II");
    // Reading leaves nothing beside the rasters (GDAL may keep what it learns in .aux.xml files).
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"big-endian-lzw", "big-endian-lzw.tif",
                                                         "map.png", "png", "striped", "striped.tif",
                                                         "tiled-deflate", "tiled-deflate.tif"}));
}

// 600 x 520 of MixedSample in four quarters of 300 x 260, each placed by its georeferencing.
TEST(RasterTilesTest, AVrtOfFourGeoTiffsGivesTheBlocksOfTheWholeMap) {
    Scratch scratch;
    std::vector<std::string> quarters;
    for (int q = 0; q < 4; ++q) {
        // q counts the quarters row by row: q = 3 gives left 300 and top 260, the lower right one.
        const int left = q % 2 * 300;
        const int top = q / 2 * 260;
        const std::string name = scratch.Path("quarter" + std::to_string(q) + ".tif");
        // The cell function adds the quarter's offset, so the four files hold parts of one
        // pattern. Northing falls as rows go down, so the origin is -top and the cell height -1; a
        // wrong sign would swap the upper and lower quarters.
        ASSERT_TRUE(WriteRaster(name, {"GTiff",
                                       "UInt16",
                                       300,
                                       260,
                                       {[=](int x, int y) { return Mixed(left + x, top + y); }},
                                       std::nullopt,
                                       {},
                                       {double(left), 1, 0, -double(top), 0, -1}}));
        quarters.push_back(name);
    }
    ASSERT_TRUE(WriteVrt(scratch.Path("map.vrt"), quarters));
    scratch.Write("map.raw", RawMap(600, 520, true));
    const auto expected = Tiled(scratch, "map.raw", "raw",
                                {"--size", "600x520", "--layout", "rows", "--edge", "pad"});
    // 600 columns need 3 blocks and 520 rows need 3, the last holding only 8 rows of data. The
    // seams at 300 and 260 fall inside blocks, so some blocks are put together from two or four
    // files.
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_TRUE(Tiled(scratch, "map.vrt", "vrt", {"--edge", "pad"}) == expected);

    // A shard read by two jobs: exactly its blocks of the full run.
    const auto shard =
        Tiled(scratch, "map.vrt", "shard", {"--edge", "pad", "--shard", "1/3", "--jobs", "2"});
    // The three blocks are column 1, samples 256 to 511, so each of them crosses the seam at 300.
    EXPECT_EQ(NamesOf(shard), (std::vector<std::string>{"1_0.conv", "1_1.conv", "1_2.conv"}));
    for (const auto& [name, bytes] : shard)
        EXPECT_TRUE(bytes == expected.at(name)) << name;
}

// A Float32 model of 300 x 260 whose values v = s / 4 - 100 come from samples s, so that the
// scale -100..16283.75 (65535 / 4 apart) gives s back exactly. Its least and greatest values
// lie beyond the first block; cells of nodata (-9999) and NaN lie between.
constexpr double kNodata = -9999;
// Marks diagonals 97 cells apart, starting with the one through (0, 0).
bool IsNodata(int x, int y) {
    return (x + y) % 97 == 0;
}
// Scatters cells such as (1, 1), whose product is 1. A cell that IsNodata marks as well is written
// as nodata, which changes nothing in the expected sample.
bool IsNaN(int x, int y) {
    return (x * y) % 101 == 1;
}
// Pins both ends of the sample range to known cells, so the least value is 0 / 4 - 100 = -100 and
// the greatest 65535 / 4 - 100 = 16283.75, whatever MixedSample gives. The 0 is in the very last
// cell, so a search for the range has to read to the end.
std::uint16_t ModelSample(int x, int y) {
    if (x == 299 && y == 259)
        return 0;
    if (x == 150 && y == 200)
        return 65535;
    return MixedSample(x, y);
}
double ModelValue(int x, int y) {
    if (IsNodata(x, y))
        return kNodata;
    if (IsNaN(x, y))
        return std::numeric_limits<double>::quiet_NaN();
    // Steps of a quarter are exact in Float32 over this range, so no rounding can move a sample:
    // 401 becomes 0.25, and (0.25 + 100) * 4 is 401 again.
    return ModelSample(x, y) / 4.0 - 100;
}

struct ModelCase {
    const char* name;
    std::vector<std::string> options;
    // What nodata and NaN cells must become: 0 unless --nodata-sample says otherwise.
    std::uint16_t nodataSample;
};

TEST(RasterTilesTest, AFloat32ModelGivesItsSamplesBackThroughItsScale) {
    Scratch scratch;
    // The two cells that hold the ends must be valid, or --scale auto could find a narrower range.
    // For (299, 259) the sum 558 leaves 73 after division by 97, so it is no nodata cell.
    ASSERT_FALSE(IsNodata(299, 259) || IsNaN(299, 259) || IsNodata(150, 200) || IsNaN(150, 200));
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"),
                            {"GTiff", "Float32", 300, 260, {ModelValue}, kNodata, {}}));
    // "given" and "auto" expect the same blocks, so auto has to arrive at exactly -100 and
    // 16283.75, with -9999 and NaN left out of the search.
    const ModelCase cases[] = {
        {"given", {"--scale", "-100", "16283.75"}, 0},
        {"auto", {"--scale", "auto"}, 0},
        {"auto with a nodata sample", {"--scale", "auto", "--nodata-sample", "7"}, 7},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, because the sample that stands for nodata differs.
        scratch.Write("expected.raw", RawRows(300, 260, [&](int x, int y) {
                          return IsNodata(x, y) || IsNaN(x, y) ? c.nodataSample : ModelSample(x, y);
                      }));
        // The case's index makes the folder name: the third case writes to model-2 and
        // model-2-expected.
        const std::string folder = "model-" + std::to_string(&c - cases);
        const auto expected = Tiled(scratch, "expected.raw", folder + "-expected",
                                    {"--size", "300x260", "--layout", "rows", "--edge", "pad"});
        ASSERT_EQ(expected.size(), 4u);
        std::vector<std::string> options{"--edge", "pad"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        EXPECT_TRUE(Tiled(scratch, "model.tif", folder, options) == expected);
    }
}

// An SRTM tile: 1,201 x 1,201 big-endian Int16 heights with no header, voids -32768.
double SrtmHeight(int x, int y) {
    // Valid heights run from -400 to 8599. Voids are cells such as (5, 1), whose product leaves 5
    // after division by 211.
    return (x * y) % 211 == 5 ? -32768 : (x * 37 + y * 101) % 9000 - 400;
}

TEST(RasterTilesTest, AnSrtmTileWithAScaleCropsToItsWholeBlocks) {
    Scratch scratch;
    constexpr double kCell = 1.0 / 1200;
    ASSERT_TRUE(WriteRaster(scratch.Path("N45E006.hgt"),
                            {"SRTMHGT",
                             "Int16",
                             1201,
                             1201,
                             {SrtmHeight},
                             std::nullopt,
                             {},
                             {6 - kCell / 2, kCell, 0, 46 + kCell / 2, 0, -kCell}}));
    const std::string tile = scratch.Read("N45E006.hgt");
    ASSERT_EQ(tile.size(), 2u * 1201 * 1201);
    // Cell (1, 0): 37 - 400 = -363 = FE 95, big-endian.
    EXPECT_EQ(tile.substr(2, 2), "\xFE\x95");

    // --scale -1000 64535 turns a height h into the sample h + 1000, a void into 0.
    scratch.Write("expected.raw", RawRows(1201, 1201, [](int x, int y) {
                      const double height = SrtmHeight(x, y);
                      return static_cast<std::uint16_t>(height == -32768 ? 0 : height + 1000);
                  }));
    const auto expected = Tiled(scratch, "expected.raw", "expected",
                                {"--size", "1201x1201", "--layout", "rows", "--edge", "crop"});
    ASSERT_EQ(expected.size(), 16u);
    EXPECT_TRUE(Tiled(scratch, "N45E006.hgt", "hgt",
                      {"--scale", "-1000", "64535", "--edge", "crop", "--jobs", "2"}) == expected);

    // On standard input the tile has no name, which GDAL knows it by: --format gdal:SRTMHGT
    // names the driver, as gdal_translate's -if does.
    CliRunSetup standard_input;
    standard_input.standardInput = tile;
    const CliRun streamed = RunCli({"tiles", "-", "streamed", "--format", "gdal:SRTMHGT", "--scale",
                                    "-1000", "64535", "--edge", "crop", "--jobs", "2", "--quiet"},
                                   scratch.Folder(), standard_input);
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    EXPECT_EQ(streamed.err, "");
    EXPECT_TRUE(FilesIn(scratch.Path("streamed")) == expected);
    const CliRun one =
        RunCli({"convert", "-", "-", "--format", "gdal:SRTMHGT", "--scale", "-1000", "64535"},
               scratch.Folder(), standard_input);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_TRUE(one.out == expected.at("0_0.conv"));
    // The driver named is the only one tried, for a file as for standard input.
    const CliRun named = RunCli(
        {"convert", "N45E006.hgt", "one.conv", "--format", "gdal:GTiff", "--scale", "0", "1"},
        scratch.Folder());
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err,
              "heightconv-cli: N45E006.hgt: GDAL cannot open it: `N45E006.hgt' not recognized as a "
              "supported file format.\n");
}

TEST(RasterTilesTest, AnAsciiGridIsPaddedToWholeBlocks) {
    Scratch scratch;
    // Whole numbers, which GDAL reads as Int32; with --scale 0 65535 a value is its own sample,
    // clamped: MixedSample - 50 is below 0 for some cells.
    const auto value = [](int x, int y) -> double {
        // A sample of 20 gives -30, which must clamp to 0. Nodata cells give 0 as well, but by the
        // nodata rule.
        return IsNodata(x, y) ? kNodata : MixedSample(x, y) - 50;
    };
    ASSERT_TRUE(WriteRaster(scratch.Path("grid.asc"),
                            {"AAIGrid", "Int32", 300, 260, {value}, kNodata, {}}));
    ASSERT_TRUE(scratch.Read("grid.asc").starts_with("ncols        300\nnrows        260\n"));
    scratch.Write("expected.raw", RawRows(300, 260, [](int x, int y) {
                      // Only the lower end needs clamping here: the greatest possible value is
                      // 65535 - 50 = 65485.
                      return static_cast<std::uint16_t>(
                          IsNodata(x, y) ? 0 : std::max(0, MixedSample(x, y) - 50));
                  }));
    const auto expected = Tiled(scratch, "expected.raw", "expected",
                                {"--size", "300x260", "--layout", "rows", "--edge", "pad"});
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_TRUE(Tiled(scratch, "grid.asc", "grid", {"--scale", "0", "65535", "--edge", "pad"}) ==
                expected);
}

TEST(RasterTilesTest, AByteGeoTiffHoldsLevelsAsAnEightBitPng) {
    Scratch scratch;
    scratch.Write("map.png", PictureBytes(GreyPicture(600, 300, MixedLevel), "PNG"));
    ASSERT_TRUE(WriteRaster(
        scratch.Path("map.tif"),
        {"GTiff", "Byte", 600, 300, {[](int x, int y) { return MixedLevel(x, y); }}, {}, {}}));
    const std::vector<std::string> options{"--edge", "pad", "--modifier", "20"};
    const auto expected = Tiled(scratch, "map.png", "png", options);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_TRUE(Tiled(scratch, "map.tif", "tif", options) == expected);
}

}  // namespace
}  // namespace heightconv::cli_testing
