#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "gdal_fixtures.h"
#include "tiles_support.h"

// convert of rasters read through GDAL, and --scale on 16-bit PNGs and raw files.
namespace heightconv::cli_testing {
namespace {

// Records a failure without stopping the test, because it has to return the run; the comparisons
// that follow then fail as well.
CliRun Succeeded(const std::vector<std::string>& arguments, const Scratch& scratch,
                 const CliRunSetup& setup = {}) {
    const CliRun run = RunCli(arguments, scratch.Folder(), setup);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// Gives MixedSample the double result that a CellValue has; the values stay whole numbers, so a
// UInt16 band stores them exactly.
double Mixed(int x, int y) {
    return MixedSample(x, y);
}

TEST(RasterConvertTest, AGeoTiffGivesTheFileOfTheSameSamplesInAPngAlsoUnnamedOrFromStdin) {
    Scratch scratch;
    scratch.Write("map.png", PictureBytes(Grey16Picture(300, 260, MixedSample), "PNG"));
    ASSERT_TRUE(
        WriteRaster(scratch.Path("map.tif"), {"GTiff", "UInt16", 300, 260, {Mixed}, {}, {}}));
    // The same bytes under an extension that does not tell the format, which is why the conversion
    // below names it with --format gdal.
    scratch.Write("heights.dat", scratch.Read("map.tif"));
    Succeeded({"convert", "map.png", "png.conv", "--raw-base", "-100"}, scratch);
    const CliRun tif = Succeeded({"convert", "map.tif", "tif.conv", "--raw-base", "-100"}, scratch);
    EXPECT_EQ(tif.err,
              "heightconv-cli: map.tif: Only the top-left 256 × 256 of its 300 × 260 pixels are "
              "used; heightconv-cli tiles converts a whole map\n");
    EXPECT_TRUE(scratch.Read("tif.conv") == scratch.Read("png.conv"));

    Succeeded({"convert", "heights.dat", "dat.conv", "--raw-base", "-100", "--format", "gdal"},
              scratch);
    EXPECT_TRUE(scratch.Read("dat.conv") == scratch.Read("png.conv"));
    CliRunSetup standard_input;
    // Standard input has no file name at all, so the format has to be given here too; the second
    // "-" sends the result to standard output.
    standard_input.standardInput = scratch.Read("map.tif");
    const CliRun streamed = Succeeded(
        {"convert", "-", "-", "--raw-base", "-100", "--format", "gdal"}, scratch, standard_input);
    EXPECT_TRUE(streamed.out == scratch.Read("png.conv"));
}

TEST(RasterConvertTest, AutoScaleAndNodataGiveTheRecordsWorkedOutByHand) {
    Scratch scratch;
    // Five Float32 cells in a row; -9999 is nodata. --scale auto takes -100..16283.75, leaving
    // out NaN and nodata, which become --nodata-sample 64.
    const double values[] = {-100, std::numeric_limits<double>::quiet_NaN(), 16283.75, -9999, 4000};
    // The band function writes -9999 like any other value; the -9999.0 after the bands is what
    // declares it as nodata.
    ASSERT_TRUE(WriteRaster(
        scratch.Path("row.tif"),
        {"GTiff", "Float32", 5, 1, {[&](int x, int) { return values[x]; }}, -9999.0, {}}));
    Succeeded({"convert", "row.tif", "row.conv", "--scale", "auto", "--nodata-sample", "64",
               "--raw-base", "0"},
              scratch);
    const std::string file = scratch.Read("row.conv");
    // 256 × 256 records of 6 bytes take 393216 bytes, which leaves 18 for the rest of the file.
    ASSERT_EQ(file.size(), 393234u);
    // Raw base 0: upper = 8 x round-half-even(sample / 64), lower = upper - 32.
    //   -100      -> sample 0                               -> 0    = 00 00, lower E0 FF
    //   NaN       -> 64                   -> q 1            -> 8    = 08 00, lower E8 FF
    //   16283.75  -> 65535                -> q 1024         -> 8192 = 00 20, lower E0 1F
    //   -9999     -> 64                                     -> 8
    //   4000      -> 4100 x 65535 / 16383.75 = 16400 -> q 256 (256.25) -> 2048 = 00 08, E0 07
    //   beyond the raster: sample 0
    EXPECT_EQ(Hex(file, Record(0, 0), 6), "00 00 00 00 E0 FF");
    // The last two bytes are the lower height, low byte first: 8 - 32 = -24, which is FFE8 in 16
    // bits.
    EXPECT_EQ(Hex(file, Record(1, 0), 6), "00 00 08 00 E8 FF");
    EXPECT_EQ(Hex(file, Record(2, 0), 6), "00 00 00 20 E0 1F");
    EXPECT_EQ(Hex(file, Record(3, 0), 6), "00 00 08 00 E8 FF");
    EXPECT_EQ(Hex(file, Record(4, 0), 6), "00 00 00 08 E0 07");
    // Cells to the right of the raster and below it get sample 0, not the 64 of --nodata-sample,
    // which would give 08 00 here.
    EXPECT_EQ(Hex(file, Record(5, 0), 6), "00 00 00 00 E0 FF");
    EXPECT_EQ(Hex(file, Record(0, 1), 6), "00 00 00 00 E0 FF");
}

TEST(RasterConvertTest, BandChoosesTheBandCountedFromOne) {
    Scratch scratch;
    const auto second = [](int x, int y) { return 65535 - MixedSample(x, y); };
    ASSERT_TRUE(WriteRaster(scratch.Path("two.tif"),
                            {"GTiff", "UInt16", 256, 256, {Mixed, second}, {}, {}}));
    scratch.Write("second.raw", RawRows(256, 256, [&](int x, int y) {
                      return static_cast<std::uint16_t>(second(x, y));
                  }));
    Succeeded({"convert", "second.raw", "expected.conv", "--layout", "rows"}, scratch);
    Succeeded({"convert", "two.tif", "second.conv", "--band", "2"}, scratch);
    EXPECT_TRUE(scratch.Read("second.conv") == scratch.Read("expected.conv"));
    Succeeded({"convert", "two.tif", "first.conv"}, scratch);
    EXPECT_FALSE(scratch.Read("first.conv") == scratch.Read("expected.conv"));
    const CliRun third =
        RunCli({"convert", "two.tif", "third.conv", "--band", "3"}, scratch.Folder());
    EXPECT_EQ(third.exitCode, 1);
    EXPECT_EQ(third.err, "heightconv-cli: two.tif: It has no band 3: its bands are 1 to 2\n");
}

// --scale on samples that are not read through GDAL: auto takes the whole input's range.
struct SampleScaleCase {
    const char* name;
    std::vector<std::string> arguments;  // convert or tiles of "in.*" into "out"
    std::string expectedArguments;       // the same of "expected.raw" (rows), for comparison
};

// Values 100..20099 in the first block; 0 and 21,845 (= 65535 / 3) only beyond it, so that auto
// over the whole input multiplies by 3 exactly.
std::uint16_t Spread(int x, int y) {
    // The cell in the far corner of the 300 × 260 picture, outside the first block in both
    // directions.
    if (x == 299 && y == 259)
        return 0;
    if (x == 280 && y == 10)
        return 21845;
    // At most 20099, so three times the value is at most 60297 and still fits 16 bits.
    return static_cast<std::uint16_t>(100 + MixedSample(x, y) % 20000);
}

TEST(SampleScaleOptionTest, ScalesSixteenBitPngsAndRawFilesOverTheWholeInput) {
    Scratch scratch;
    scratch.Write("in.png", PictureBytes(Grey16Picture(300, 260, Spread), "PNG"));
    // A raw file of two blocks in rows: the range lies in the second.
    scratch.Write("in.raw", RawRows(256, 512, [](int x, int y) {
                      // The lower block brings in the two extremes: x % 20 = 0 with y % 10 = 0
                      // asks for cell (299, 259), which is 0, and x % 20 = 19 with y % 10 = 1 asks
                      // for (280, 10), which is 21845.
                      return y < 256 ? Spread(x, y) : Spread(299 - x % 20, 259 - y % 10 * 249);
                  }));
    // The reference is the first block multiplied by 3 beforehand and converted without --scale. A
    // range taken from the first block alone, 100..20099, would give other samples.
    scratch.Write("block.raw", RawRows(256, 256, [](int x, int y) {
                      return static_cast<std::uint16_t>(3 * Spread(x, y));
                  }));
    Succeeded({"convert", "block.raw", "expected.conv", "--layout", "rows"}, scratch);

    const CliRun png = Succeeded({"convert", "in.png", "png.conv", "--scale", "auto"}, scratch);
    EXPECT_TRUE(scratch.Read("png.conv") == scratch.Read("expected.conv"));
    // Only the first block is converted, yet auto must read to the end of the file: both extremes
    // lie in the half that the message calls unused.
    const CliRun raw = Succeeded(
        {"convert", "in.raw", "raw.conv", "--scale", "auto", "--layout", "rows"}, scratch);
    EXPECT_EQ(raw.err,
              "heightconv-cli: in.raw: Only the first 131072 of its 262144 bytes are used (one "
              "256 × 256 block); heightconv-cli tiles converts a whole map\n");
    EXPECT_TRUE(scratch.Read("raw.conv") == scratch.Read("expected.conv"));

    // tiles with a scale given: -1000..64535 adds 1000, clamped at 65535.
    scratch.Write("map.raw", RawMap(kMapWidth, kMapHeight, true));
    // The range spans 65535, so the factor is 1 and only the shift remains: sample 0 becomes 1000,
    // 64535 becomes 65535, and larger ones stay at 65535.
    scratch.Write("shifted.raw", RawRows(kMapWidth, kMapHeight, [](int x, int y) {
                      return static_cast<std::uint16_t>(std::min(65535, MixedSample(x, y) + 1000));
                  }));
    const std::vector<std::string> map{"--size", "768x512", "--layout", "rows"};
    const auto expected = Tiled(scratch, "shifted.raw", "expected", map);
    // 768 × 512 cells make 3 × 2 blocks. Without this check two failed runs could compare equal as
    // empty maps.
    ASSERT_EQ(expected.size(), 6u);
    std::vector<std::string> scaled = map;
    scaled.insert(scaled.end(), {"--scale", "-1000", "64535"});
    EXPECT_TRUE(Tiled(scratch, "map.raw", "scaled", scaled) == expected);
    scratch.Write("map.png", Grey16Map());
    // The PNG carries its own width and height, so the size and layout options are left out.
    EXPECT_TRUE(Tiled(scratch, "map.png", "png", {"--scale", "-1000", "64535"}) == expected);
}

TEST(GdalMessagesTest, ReachTheConsoleOnlyWithDiagnostics) {
    Scratch scratch;
    scratch.Write("bad.tif", "not a raster");
    const std::string line =
        "heightconv-cli: bad.tif: GDAL cannot open it: `bad.tif' not recognized as a supported "
        "file format.\n";
    const CliRun quiet = RunCli({"convert", "bad.tif", "out.conv"}, scratch.Folder());
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.err, line);
    CliRunSetup diagnostics;
    diagnostics.environment = {{"HEIGHTCONV_DIAGNOSTICS", "1"}};
    // With the variable set, GDAL's own line comes before the program's message, which itself
    // stays the same.
    const CliRun told = RunCli({"convert", "bad.tif", "out.conv"}, scratch.Folder(), diagnostics);
    EXPECT_EQ(told.exitCode, 1);
    EXPECT_EQ(told.err, "ERROR 4: `bad.tif' not recognized as a supported file format.\n" + line);
    // Neither failed run may leave an out.conv, so the input is still the only file in the folder.
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"bad.tif"});
}

}  // namespace
}  // namespace heightconv::cli_testing
