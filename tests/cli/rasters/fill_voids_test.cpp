// --fill-voids and what the summary of tiles says about the scale: voids filled as GDAL's own
// fill does, valid cells untouched, and the cells a scale clamps counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "dem_fixtures.h"
#include "georeferenced_raster.h"
#include "mosaic_support.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

// The sample of a height under --scale -500 9000, then the raw rule's way there and back.
double SampleBack(double height) {
    const double sample = std::clamp(std::nearbyint((height + 500) * 65535 / 9500), 0.0, 65535.0);
    const double quotient = std::nearbyint(sample / 64);
    return quotient >= 1024 ? 65504 : quotient * 64;
}

// The samples mosaic gives back of the blocks in `folder`, row by row.
std::vector<double> SamplesBack(const Scratch& scratch, const std::string& folder) {
    const std::string output = folder + ".tif";
    const CliRun run = RunIn(scratch, "mosaic", {folder, output, "--no-unscale", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const GeoRaster back = ReadGeoRaster(scratch.Path(output));
    EXPECT_EQ(back.failure, "");
    EXPECT_EQ(back.type, "UInt16");
    return back.values;
}

TEST(FillVoidsTest, FillsAsGdalFillsTheWholeTileAndLeavesValidCellsAsTheyWere) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("N46E007.hgt"), TileRaster()));
    const std::vector<std::string> scale{"--scale", "-500", "9000", "--edge", "pad"};
    std::vector<std::string> plain{"N46E007.hgt", "plain", "--quiet"};
    plain.insert(plain.end(), scale.begin(), scale.end());
    ASSERT_EQ(RunTiles(scratch, plain).exitCode, 0);
    std::vector<std::string> filled{"N46E007.hgt", "filled", "--jobs", "3"};
    filled.insert(filled.end(), scale.begin(), scale.end());
    filled.push_back("--fill-voids");
    const CliRun run = RunTiles(scratch, filled);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<double> heights;
    std::vector<bool> valid;
    for (int y = 0; y < kTileSide; ++y) {
        for (int x = 0; x < kTileSide; ++x) {
            heights.push_back(TileHeight(x, y));
            valid.push_back(!IsTileVoid(x, y));
        }
    }
    const std::vector<double> by_gdal = FilledByGdal(kTileSide, kTileSide, heights, valid, 100);
    const std::vector<double> before = SamplesBack(scratch, "plain");
    const std::vector<double> after = SamplesBack(scratch, "filled");
    ASSERT_EQ(after.size(), heights.size());
    int voids = 0;
    int out_of_reach = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (valid[i]) {
            ASSERT_EQ(after[i], before[i]) << i;
            ASSERT_EQ(after[i], SampleBack(heights[i])) << i;
            continue;
        }
        ++voids;
        ASSERT_EQ(before[i], 0) << i;
        if (std::isnan(by_gdal[i])) {
            ++out_of_reach;
            ASSERT_EQ(after[i], 0) << i;
        } else {
            ASSERT_EQ(after[i], SampleBack(by_gdal[i])) << i;
        }
    }
    // The middle of the largest square lies beyond GDAL's reach of 100 cells.
    EXPECT_GT(voids, 57600);
    EXPECT_GT(out_of_reach, 0);
    EXPECT_LT(out_of_reach, 240 * 240 - 200 * 200);
    EXPECT_NE(run.err.find("; " + std::to_string(out_of_reach) +
                           " cells of nodata (voids farther than 100 cells from any valid cell)\n"),
              std::string::npos)
        << run.err;

    // convert fills the first block as it lies in the whole tile.
    std::vector<std::string> convert{"N46E007.hgt", "first.conv", "--fill-voids"};
    convert.insert(convert.end(), scale.begin(), scale.begin() + 3);
    const CliRun converted = RunIn(scratch, "convert", convert);
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_TRUE(scratch.Read("first.conv") == scratch.Read("filled/0_0.conv"));
}

TEST(FillVoidsTest, FilledModelHasNoNodataCellLeft) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    const CliRun run = RunTiles(
        scratch, {"model.tif", "blocks", "--scale", "auto", "--edge", "pad", "--fill-voids"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("nodata"), std::string::npos) << run.err;
    ASSERT_EQ(RunIn(scratch, "mosaic", {"blocks", "back.tif", "--quiet"}).exitCode, 0);
    const GeoRaster back = ReadGeoRaster(scratch.Path("back.tif"));
    ASSERT_EQ(back.failure, "");
    for (double value : back.values)
        ASSERT_TRUE(value >= kModelLeast - 1 && value <= kModelGreatest) << value;
}

TEST(FillVoidsTest, IsForElevationsReadThroughGdal) {
    Scratch scratch;
    scratch.Write("map.raw", RawMap(256, 256, true));
    RasterContent levels{"GTiff", "Byte", 256, 256, {[](int x, int) { return x; }}};
    ASSERT_TRUE(WriteRaster(scratch.Path("levels.tif"), levels));
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"tiles", "map.raw", "out", "--size", "256x256", "--layout", "rows", "--fill-voids"},
         2,
         "heightconv-cli: Option '--fill-voids' is for rasters read through GDAL"},
        {{"tiles", "levels.tif", "out", "--fill-voids"},
         1,
         "heightconv-cli: levels.tif: It holds 8-bit picture levels, which the picture rule "
         "converts: --fill-voids is for elevations\n"},
        {{"convert", "levels.tif", "out.conv", "--fill-voids"},
         1,
         "heightconv-cli: levels.tif: It holds 8-bit picture levels, which the picture rule "
         "converts: --fill-voids is for elevations\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const CliRun run = RunCli(c.arguments, scratch.Folder());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
        EXPECT_FALSE(scratch.Exists("out"));
        EXPECT_FALSE(scratch.Exists("out.conv"));
    }
}

struct ClampCase {
    const char* name;
    std::vector<std::string> options;  // after "tiles model.tif blocks --edge pad"
    std::string scale;                 // what the summary says of it
    double least;
    double greatest;
    std::function<bool(int bx, int by)> made;  // the blocks the run makes
};

// The model's values: 500 + k / 2 for k in 0..999, 120.25, 3100.75, and nodata.
TEST(ScaleSummaryTest, SaysWhatASampleStandsForAndCountsTheCellsClamped) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    const ClampCase cases[] = {
        {"a narrow scale",
         {"--scale", "600", "900"},
         "; --scale 600 900: a sample is 0.004578, a height step 0.293; ",
         600,
         900,
         [](int, int) { return true; }},
        {"a shard of it",
         {"--scale", "600", "900", "--shard", "1/2"},
         "; --scale 600 900: a sample is 0.004578, a height step 0.293; ",
         600,
         900,
         [](int bx, int by) { return (by * 2 + bx) % 2 == 1; }},
        {"auto, which clamps nothing",
         {"--scale", "auto"},
         "; --scale 120.25 3100.75: a sample is 0.04548, a height step 2.911; ",
         kModelLeast,
         kModelGreatest,
         [](int, int) { return true; }},
    };
    int folder = 0;
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t below = 0;
        std::int64_t above = 0;
        std::int64_t nodata = 0;
        for (int y = 0; y < kModelHeight; ++y) {
            for (int x = 0; x < kModelWidth; ++x) {
                if (!c.made(x / 256, y / 256))
                    continue;
                const double value = ModelHeight(x, y);
                nodata += IsModelVoid(x, y) ? 1 : 0;
                below += !IsModelVoid(x, y) && value < c.least ? 1 : 0;
                above += !IsModelVoid(x, y) && value > c.greatest ? 1 : 0;
            }
        }
        std::vector<std::string> arguments{"model.tif", "blocks" + std::to_string(folder++),
                                           "--edge", "pad"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CliRun run = RunTiles(scratch, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string expected = c.scale + std::to_string(below) + " cells clamped below, " +
                                     std::to_string(above) + " above; " + std::to_string(nodata) +
                                     " cells of nodata\n";
        EXPECT_TRUE(run.err.ends_with(expected)) << run.err << "\n" << expected;
        EXPECT_GT(nodata, 0);
    }
    // A UInt16 raster's samples go through no scale, and the summary says nothing of one.
    RasterContent samples{"GTiff", "UInt16", 256, 256, {[](int x, int y) { return x + y; }}};
    ASSERT_TRUE(WriteRaster(scratch.Path("samples.tif"), samples));
    const CliRun plain = RunTiles(scratch, {"samples.tif", "plain"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("; "), std::string::npos) << plain.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
