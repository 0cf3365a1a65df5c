#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "gdal_fixtures.h"

// What convert and tiles refuse of rasters and of the options that scale samples: one line
// naming the file or the option, and nothing written.
namespace heightconv::cli_testing {
namespace {

// Status when the file's contents are the trouble, such as one GDAL cannot open or one that needs
// a scale; no hint follows the message.
constexpr int kFailed = 1;
// Status when an option is refused as such: a bad value, or an option the input's format has no
// use for, as with --band on map.raw.
constexpr int kUsage = 2;

struct RefusalCase {
    // The first entry must be the input file, because Check puts OUTPUT right after it; the list
    // must not be empty.
    std::vector<std::string> arguments;  // after the command and before OUTPUT
    std::string message;                 // after "heightconv-cli: "
    // Rows that leave this out expect kFailed and therefore no --help hint.
    int exitCode = kFailed;
};

class RasterRefusalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteRaster(scratch_.Path("model.tif"),
                                {"GTiff",
                                 "Float32",
                                 3,
                                 2,
                                 {[](int x, int y) { return x == 1 ? -9999 : x * 0.25 + y - 100; }},
                                 -9999.0,
                                 {}}));
        // Float32 values of no short double: 0.1f and 4810.2f.
        ASSERT_TRUE(WriteRaster(scratch_.Path("float.tif"),
                                {"GTiff",
                                 "Float32",
                                 2,
                                 1,
                                 {[](int x, int) { return x == 0 ? 0.1 : 4810.2; }},
                                 {},
                                 {}}));
        ASSERT_TRUE(
            WriteRaster(scratch_.Path("flat32.tif"),
                        {"GTiff", "Float32", 2, 2, {[](int, int) { return 0.1; }}, {}, {}}));
        ASSERT_TRUE(WriteRaster(scratch_.Path("flat.asc"),
                                {"AAIGrid", "Int32", 4, 4, {[](int, int) { return 5; }}, {}, {}}));
        ASSERT_TRUE(WriteRaster(scratch_.Path("levels.tif"),
                                {"GTiff", "Byte", 4, 4, {[](int x, int) { return x; }}, {}, {}}));
        ASSERT_TRUE(WriteRaster(scratch_.Path("map.tif"),
                                {"GTiff", "UInt16", 4, 4, {[](int x, int) { return x; }}, {}, {}}));
        // A GeoPackage of two rasters: the file itself has no band.
        for (const char* table : {"RASTER_TABLE=a", "RASTER_TABLE=b"}) {
            std::vector<std::string> options{table};
            if (table[13] == 'b')
                options.push_back("APPEND_SUBDATASET=YES");
            ASSERT_TRUE(
                WriteRaster(scratch_.Path("two.gpkg"),
                            {"GPKG", "Byte", 4, 4, {[](int, int) { return 1; }}, {}, options}));
        }
        scratch_.Write("bad.tif", "not a raster");
        scratch_.Write("tile.hgt", std::string(2 * 1201 * 1201, '\0'));
        scratch_.Write("map.raw", std::string(131072, '\0'));
        scratch_.Write("map.png", PictureBytes(Grey16Picture(4, 4, MixedSample), "PNG"));
        scratch_.Write("levels.png", PictureBytes(RgbPicture(4, 4, MixedColour), "PNG"));
        scratch_.Write("map.bmp", PictureBytes(RgbPicture(4, 4, MixedColour), "BMP"));
        before_ = scratch_.Names();
    }

    // Runs convert and tiles with the case's arguments; both must fail alike.
    void Check(const RefusalCase& c) {
        for (const char* command : {"convert", "tiles"}) {
            SCOPED_TRACE(std::string(command) + " " + c.arguments.front());
            // OUTPUT goes between the input and its options: {"flat.asc", "--scale", "auto"}
            // becomes convert flat.asc out --scale auto.
            std::vector<std::string> arguments{command, c.arguments.front(), "out"};
            arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
            // Running inside the scratch folder allows bare file names, so the messages can be
            // compared without a path that changes from run to run.
            const CliRun run = RunCli(arguments, scratch_.Folder());
            EXPECT_EQ(run.exitCode, c.exitCode);
            // Only usage errors end with the hint, and it names the command that was run, so it is
            // built anew for each command.
            const std::string hint = c.exitCode == kUsage
                                         ? "Try 'heightconv-cli " + std::string(command) +
                                               " --help' for more information.\n"
                                         : "";
            // The whole of stderr is compared, so a stray GDAL warning or a second message fails
            // the case too.
            EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n" + hint);
            // Looking after each command ties a leftover "out" to the command that made it.
            EXPECT_EQ(scratch_.Names(), before_);
        }
    }

    Scratch scratch_;
    std::vector<std::string> before_;
};

TEST_F(RasterRefusalTest, ValuesThatNeedAScaleOrCannotHaveOne) {
    const RefusalCase cases[] = {
        {{"model.tif"},
         "model.tif: A raster of Float32 values needs --scale LEAST GREATEST to make 16-bit "
         "samples: in its first 256 × 256 block, its values go from -100 to -98.5, for example "
         "--scale -100 -98.5 (or --scale auto, which reads the whole raster)"},
        {{"flat.asc"},
         "flat.asc: A raster of Int32 values needs --scale LEAST GREATEST to make 16-bit samples: "
         "in its first 256 × 256 block, every valid cell is 5, for example --scale 0 5"},
        {{"flat.asc", "--scale", "auto"},
         "flat.asc: Every valid cell is 5, so --scale auto finds no range: give --scale LEAST "
         "GREATEST with LEAST below GREATEST, for example --scale 0 5"},
        // Float32 values as the shortest text that reads back as the same float.
        {{"float.tif"},
         "float.tif: A raster of Float32 values needs --scale LEAST GREATEST to make 16-bit "
         "samples: in its first 256 × 256 block, its values go from 0.1 to 4810.2, for example "
         "--scale 0.1 4810.2 (or --scale auto, which reads the whole raster)"},
        {{"flat32.tif", "--scale", "auto"},
         "flat32.tif: Every valid cell is 0.1, so --scale auto finds no range: give --scale LEAST "
         "GREATEST with LEAST below GREATEST, for example --scale 0 0.1"},
        {{"levels.tif", "--scale", "auto"},
         "levels.tif: It holds 8-bit picture levels, which the picture rule converts: --scale and "
         "--nodata-sample are for 16-bit samples and elevations"},
        {{"levels.tif", "--nodata-sample", "1"},
         "levels.tif: It holds 8-bit picture levels, which the picture rule converts: --scale and "
         "--nodata-sample are for 16-bit samples and elevations"},
        {{"levels.png", "--scale", "0", "10"},
         "levels.png: It holds 8-bit picture levels, which the picture rule converts: --scale and "
         "--nodata-sample are for 16-bit samples and elevations"},
    };
    for (const RefusalCase& c : cases)
        Check(c);
}

TEST_F(RasterRefusalTest, FilesGdalCannotUse) {
    const RefusalCase cases[] = {
        {{"bad.tif"},
         "bad.tif: GDAL cannot open it: `bad.tif' not recognized as a supported file format."},
        {{"missing.tif"}, "missing.tif: File not found"},
        {{"tile.hgt"},
         "tile.hgt: GDAL cannot open it: `tile.hgt' not recognized as a supported file format. "
         "(GDAL knows a .hgt tile by its SRTM name, such as N45E006.hgt)"},
        {{"two.gpkg", "--format", "gdal"},
         "two.gpkg: It holds no raster band of its own: GDAL opens its rasters by name, such as "
         "GPKG:two.gpkg:a (with --format gdal)"},
        {{"map.tif", "--band", "2"},
         "map.tif: It has no band 2: it has one band only (leave --band out)"},
    };
    for (const RefusalCase& c : cases)
        Check(c);
}

TEST_F(RasterRefusalTest, OptionValuesAndOptionsTheInputHasNoUseFor) {
    const std::string for_rasters =
        " is for rasters read through GDAL (.tif, .tiff, .hgt, .asc, .vrt or --format gdal)";
    // A scale is refused for a missing value, for text or nan in place of a number, and for ends
    // that are equal or reversed. The other numbers lie one step outside their ranges: 65536 above
    // 65535, and band 0 below 1.
    const RefusalCase cases[] = {
        {{"model.tif", "--scale", "10", "10"},
         "Option '--scale' takes LEAST below GREATEST (LEAST becomes sample 0, GREATEST 65535), "
         "not '10 10'",
         kUsage},
        {{"model.tif", "--scale", "20", "-5.5"},
         "Option '--scale' takes LEAST below GREATEST (LEAST becomes sample 0, GREATEST 65535), "
         "not '20 -5.5'",
         kUsage},
        {{"model.tif", "--scale", "ten", "20"},
         "Option '--scale' takes two numbers, LEAST GREATEST, or auto, not 'ten 20'",
         kUsage},
        {{"model.tif", "--scale", "nan", "1"},
         "Option '--scale' takes two numbers, LEAST GREATEST, or auto, not 'nan 1'",
         kUsage},
        {{"model.tif", "--scale", "7"},
         "Option '--scale' needs two values, LEAST GREATEST, or auto",
         kUsage},
        {{"model.tif", "--nodata-sample", "65536"},
         "Option '--nodata-sample' takes a whole number from 0 to 65535, not '65536'",
         kUsage},
        {{"model.tif", "--band", "0"},
         "Option '--band' takes a whole number from 1 to 65535, not '0'",
         kUsage},
        {{"map.raw", "--band", "1"}, "Option '--band'" + for_rasters, kUsage},
        {{"map.png", "--nodata-sample", "3"}, "Option '--nodata-sample'" + for_rasters, kUsage},
        {{"map.bmp", "--scale", "auto"},
         "Option '--scale' is for samples and elevations: a bitmap holds picture levels",
         kUsage},
    };
    for (const RefusalCase& c : cases)
        Check(c);
}

TEST_F(RasterRefusalTest, ARasterHasItsOwnSizeAndOrder) {
    const CliRun convert =
        RunCli({"convert", "map.tif", "out", "--layout", "rows"}, scratch_.Folder());
    EXPECT_EQ(convert.exitCode, kUsage);
    EXPECT_TRUE(convert.err.starts_with(
        "heightconv-cli: Option '--layout' is for raw files only: a raster has its own order\n"))
        << convert.err;
    const CliRun hgt =
        RunCli({"convert", "tile.hgt", "out", "--layout", "rows"}, scratch_.Folder());
    EXPECT_TRUE(hgt.err.starts_with(
        "heightconv-cli: Option '--layout' is for raw files only: a raster has its own order\n"))
        << hgt.err;
    const CliRun tiles = RunCli({"tiles", "map.tif", "out", "--size", "4x4"}, scratch_.Folder());
    EXPECT_EQ(tiles.exitCode, kUsage);
    EXPECT_TRUE(
        tiles.err.starts_with("heightconv-cli: Options --size and --layout are for raw "
                              "files only: a raster has its own size and order\n"))
        << tiles.err;
    EXPECT_EQ(scratch_.Names(), before_);
}

// Standard input has no name: GDAL knows a raster there by its contents alone, unless
// --format gdal:DRIVER names its driver.
TEST_F(RasterRefusalTest, StandardInputThatGdalKnowsOnlyByNameNeedsItsDriver) {
    struct StreamCase {
        std::vector<std::string> arguments;  // after "COMMAND - out"
        std::string message;
        int exitCode;
    };
    const StreamCase cases[] = {
        {{"--format", "gdal", "--scale", "0", "1"},
         "-: GDAL cannot open it: `standard input' not recognized as a supported file format. "
         "(On standard input GDAL knows a raster by its contents only: name the driver of one it "
         "knows by its name, such as --format gdal:SRTMHGT for an SRTM tile)",
         kFailed},
        {{"--format", "gdal:NoSuchDriver", "--scale", "0", "1"},
         "-: GDAL has no raster driver named NoSuchDriver: gdalinfo --formats lists those it has",
         kFailed},
        {{"--format", "gdal:"},
         "Option '--format' takes gdal:DRIVER with the short name of one of GDAL's drivers, as "
         "gdalinfo --formats lists them, such as gdal:SRTMHGT, not 'gdal:'",
         kUsage},
        {{"--format", "gdal:GTiff/x"},
         "Option '--format' takes gdal:DRIVER with the short name of one of GDAL's drivers, as "
         "gdalinfo --formats lists them, such as gdal:SRTMHGT, not 'gdal:GTiff/x'",
         kUsage},
    };
    for (const StreamCase& c : cases) {
        for (const char* command : {"convert", "tiles"}) {
            SCOPED_TRACE(std::string(command) + " " + c.arguments[1]);
            std::vector<std::string> arguments{command, "-", "out"};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            CliRunSetup setup;
            setup.standardInput = scratch_.Read("tile.hgt");
            const CliRun run = RunCli(arguments, scratch_.Folder(), setup);
            EXPECT_EQ(run.exitCode, c.exitCode);
            const std::string hint = c.exitCode == kUsage
                                         ? "Try 'heightconv-cli " + std::string(command) +
                                               " --help' for more information.\n"
                                         : "";
            EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n" + hint);
            EXPECT_EQ(scratch_.Names(), before_);
        }
    }
}

// A VRT whose second quarter is gone: GDAL opens it and fails when the band that needs the
// quarter is read.
TEST(RasterReadFailureTest, NamesTheBlockAndLeavesNoFileBehind) {
    Scratch scratch;
    std::vector<std::string> halves;
    // Each half is 512 x 256 with its top edge at -256 * h, so half1 lies right under half0 and
    // the two make a 512 x 512 map of two by two blocks.
    for (int h = 0; h < 2; ++h) {
        const std::string name = scratch.Path("half" + std::to_string(h) + ".tif");
        ASSERT_TRUE(WriteRaster(name, {"GTiff",
                                       "UInt16",
                                       512,
                                       256,
                                       {[](int x, int y) { return MixedSample(x, y); }},
                                       {},
                                       {},
                                       {0, 1, 0, -256.0 * h, 0, -1}}));
        halves.push_back(name);
    }
    ASSERT_TRUE(WriteVrt(scratch.Path("map.vrt"), halves));
    // Deleted only after the VRT has been written, so the VRT still refers to it.
    std::filesystem::remove(halves[1]);
    // With one job no other worker can reach block (1, 1) first, so the block reported is (0, 1).
    // --quiet keeps the summary out of stderr, which is compared whole.
    const CliRun run =
        RunCli({"tiles", "map.vrt", "out", "--jobs", "1", "--quiet"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1);
    // The VRT names its quarters relative to itself.
    EXPECT_EQ(run.err,
              "heightconv-cli: block (0, 1): map.vrt: GDAL cannot read it: half1.tif: No such "
              "file or directory\n");
    // The first band's blocks are whole; nothing else is there.
    EXPECT_EQ(testing::NamesIn(scratch.Path("out")),
              (std::vector<std::string>{"0_0.conv", "1_0.conv"}));
}

}  // namespace
}  // namespace heightconv::cli_testing
