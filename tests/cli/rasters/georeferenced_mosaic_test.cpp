// mosaic of the blocks of a raster, with the manifest tiles left beside them: the map back where
// it lies, in the source's own units, with nothing repeated on the command line.
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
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

namespace fs = std::filesystem;

constexpr char kNote[] =
    "heightconv-cli: blocks/heightconv-blocks.json: The blocks' settings from this manifest: ";

struct SourceCase {
    const char* name;
    std::function<RasterContent()> raster;
    const char* file;
    std::vector<std::string> tiles;  // after "tiles FILE blocks --quiet"
    double least;                    // the scale the blocks are made with
    double greatest;
    bool filled;  // --fill-voids
    std::function<bool(int, int)> isVoid;
    std::function<double(int, int)> height;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

const SourceCase kSources[] = {
    {"geographic model, scale below its least",
     [] { return ModelRaster(kGeographicCrs); },
     "model.tif",
     {"--scale", "100", "3200", "--edge", "pad"},
     100,
     3200,
     false,
     IsModelVoid,
     ModelHeight},
    {"projected model, auto, voids filled",
     [] { return ModelRaster(kProjectedCrs); },
     "model.tif",
     {"--scale", "auto", "--edge", "pad", "--fill-voids"},
     kModelLeast,
     kModelGreatest,
     true,
     IsModelVoid,
     ModelHeight},
    {"SRTM tile, voids filled",
     TileRaster,
     "N46E007.hgt",
     {"--scale", "-500", "9000", "--edge", "crop", "--fill-voids"},
     -500,
     9000,
     true,
     IsTileVoid,
     TileHeight},
};

class GeoreferencedMosaicTest : public ::testing::TestWithParam<SourceCase> {};

// The raw rule keeps one sample in 64: a height comes back within half of that step of 64
// samples, and the scale's own rounding adds half a sample.
TEST_P(GeoreferencedMosaicTest, GivesBackTheSourcesPlaceNodataAndHeightsWithNoOption) {
    const SourceCase& c = GetParam();
    Scratch scratch;
    const RasterContent source = c.raster();
    ASSERT_TRUE(WriteRaster(scratch.Path(c.file), source));
    std::vector<std::string> tiles{c.file, "blocks", "--quiet"};
    tiles.insert(tiles.end(), c.tiles.begin(), c.tiles.end());
    const CliRun made = RunTiles(scratch, tiles);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    const CliRun run = RunIn(scratch, "mosaic", {"blocks", "back.tif"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(kNote), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--unscale (heights "), std::string::npos) << run.err;
    const GeoRaster back = ReadGeoRaster(scratch.Path("back.tif"));
    ASSERT_EQ(back.failure, "");
    // --edge crop keeps the whole blocks only; pad keeps the source's own size.
    const bool cropped = std::find(c.tiles.begin(), c.tiles.end(), "crop") != c.tiles.end();
    const int width = cropped ? source.width / 256 * 256 : source.width;
    const int height = cropped ? source.height / 256 * 256 : source.height;
    ASSERT_EQ(back.width, width);
    ASSERT_EQ(back.height, height);
    EXPECT_EQ(back.type, "Float32");
    ASSERT_TRUE(back.transform.has_value());
    EXPECT_EQ(*back.transform, source.geoTransform);
    EXPECT_TRUE(SameCrs(back.crs, source.crs)) << back.crs;
    ASSERT_TRUE(back.nodata.has_value());
    EXPECT_EQ(*back.nodata, *source.nodata);

    const double sample = (c.greatest - c.least) / 65535;
    const double bound = 33 * sample;
    std::vector<double> values;
    std::vector<bool> valid;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            values.push_back(c.height(x, y));
            valid.push_back(!c.isVoid(x, y));
        }
    }
    const std::vector<double> filled =
        c.filled ? FilledByGdal(source.width, source.height, values, valid, 100) : values;
    double largest_error = 0;
    int voids = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double cell = back.values[static_cast<std::size_t>(y) * width + x];
            const std::size_t at = static_cast<std::size_t>(y) * source.width + x;
            if (valid[at]) {
                largest_error = std::max(largest_error, std::abs(cell - values[at]));
                continue;
            }
            ++voids;
            if (!c.filled) {
                ASSERT_EQ(cell, *source.nodata) << x << ", " << y;
            } else if (std::isnan(filled[at])) {
                // A void beyond the fill's reach keeps the nodata sample, which is the least
                // height of the scale once voids are filled.
                ASSERT_NEAR(cell, c.least, bound) << x << ", " << y;
            } else {
                ASSERT_NEAR(cell, filled[at], bound) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(voids, 100);
    EXPECT_LE(largest_error, bound);
    EXPECT_GT(largest_error, sample);  // heights do move, by up to half a step
}

INSTANTIATE_TEST_SUITE_P(Sources, GeoreferencedMosaicTest, ::testing::ValuesIn(kSources));

// Without filled voids, the cells whose height shares the nodata sample come back as nodata too:
// with --scale auto, the least of them.
TEST(GeoreferencedMosaicTest, TheLeastHeightSharesTheNodataSampleWithoutFilledVoids) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    ASSERT_EQ(
        RunTiles(scratch, {"model.tif", "blocks", "--quiet", "--scale", "auto", "--edge", "pad"})
            .exitCode,
        0);
    ASSERT_EQ(RunIn(scratch, "mosaic", {"blocks", "back.tif", "--quiet"}).exitCode, 0);
    const GeoRaster back = ReadGeoRaster(scratch.Path("back.tif"));
    ASSERT_EQ(back.failure, "");
    EXPECT_EQ(back.values[10 * kModelWidth + 10], kModelNodata);
    // The greatest sample, 65,535, comes back as 65,504: 31 samples short.
    const double sample = (kModelGreatest - kModelLeast) / 65535;
    EXPECT_NEAR(back.values[200 * kModelWidth + 250], kModelGreatest - 31 * sample, sample);
}

std::string EsriText(int epsg) {
    OGRSpatialReference crs;
    crs.importFromEPSG(epsg);
    char* text = nullptr;
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    crs.exportToWkt(&text, options);
    const std::string esri = text != nullptr ? text : "";
    CPLFree(text);
    return esri;
}

TEST(GeoreferencedMosaicTest, APngOrABitmapGetsAWorldFileAndAPrjBesideIt) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kProjectedCrs)));
    ASSERT_EQ(RunTiles(scratch,
                       {"model.tif", "samples", "--quiet", "--scale", "0", "4000", "--edge", "pad"})
                  .exitCode,
              0);
    RasterContent levels{"GTiff", "Byte", 512, 256, {[](int x, int y) { return (x + y) % 256; }}};
    levels.geoTransform = {6.5, 0.25, 0, 46.5, 0, -0.125};
    levels.crs = kGeographicCrs;
    ASSERT_TRUE(WriteRaster(scratch.Path("levels.tif"), levels));
    ASSERT_EQ(RunTiles(scratch, {"levels.tif", "levels", "--quiet"}).exitCode, 0);

    const struct {
        const char* folder;
        const char* output;
        const char* world;
        std::string text;
        std::array<double, 6> transform;
        int epsg;
    } cases[] = {
        // The world file places the centre of the top-left cell, half a cell in from the corner.
        {"samples",
         "back.png",
         "back.pgw",
         "30.0000000000\n0.0000000000\n0.0000000000\n-30.0000000000\n500015.0000000000\n"
         "5199985.0000000000\n",
         {500000, 30, 0, 5200000, 0, -30},
         32632},
        {"levels",
         "back.bmp",
         "back.bpw",
         "0.2500000000\n0.0000000000\n0.0000000000\n-0.1250000000\n6.6250000000\n"
         "46.4375000000\n",
         {6.5, 0.25, 0, 46.5, 0, -0.125},
         4326},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const CliRun run = RunIn(scratch, "mosaic", {c.folder, c.output, "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(scratch.Read(c.world), c.text);
        const std::string prj = fs::path(c.output).replace_extension(".prj").string();
        EXPECT_EQ(scratch.Read(prj), EsriText(c.epsg));
        const GeoRaster back = ReadGeoRaster(scratch.Path(c.output));
        ASSERT_EQ(back.failure, "");
        ASSERT_TRUE(back.transform.has_value());
        EXPECT_EQ(*back.transform, c.transform);
    }
    // A raw map says nothing of its place, and gets nothing beside it.
    ASSERT_EQ(
        RunIn(scratch, "mosaic", {"samples", "back.raw", "--layout", "rows", "--quiet"}).exitCode,
        0);
    EXPECT_EQ(TemporaryNames(scratch.Folder()), std::vector<std::string>{});
    for (const char* name : {"back.rgw", "back.raw.prj", "back.wld"})
        EXPECT_FALSE(scratch.Exists(name)) << name;
    // The samples of a PNG are the blocks' own, as before.
    EXPECT_EQ(ReadGeoRaster(scratch.Path("back.png")).type, "UInt16");
}

TEST(GeoreferencedMosaicTest, TheCommandLineWinsOverTheManifest) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    ASSERT_EQ(RunTiles(scratch,
                       {"model.tif", "blocks", "--quiet", "--scale", "0", "4000", "--edge", "pad"})
                  .exitCode,
              0);
    // Samples, not heights, and the whole blocks: still where the source lies.
    const CliRun samples =
        RunIn(scratch, "mosaic", {"blocks", "samples.tif", "--no-unscale", "--size", "512x512"});
    ASSERT_EQ(samples.exitCode, 0) << samples.err;
    EXPECT_TRUE(samples.err.ends_with(std::string(kNote) + "the source's georeferencing\n"))
        << samples.err;
    const GeoRaster back = ReadGeoRaster(scratch.Path("samples.tif"));
    ASSERT_EQ(back.failure, "");
    EXPECT_EQ(back.type, "UInt16");
    EXPECT_EQ(back.width, 512);
    EXPECT_FALSE(back.nodata.has_value());
    ASSERT_TRUE(back.transform.has_value());
    EXPECT_EQ((*back.transform)[0], 6);
    // Cell (1, 0): 500 + 7 / 2 = 503.5 becomes sample 8249 (8249.2 rounded), then 8256.
    EXPECT_EQ(back.values[1], 8256);

    // --manifest names one that is not in the folder, and another folder's settings.
    fs::rename(scratch.Path("blocks/heightconv-blocks.json"), scratch.Path("kept.json"));
    const CliRun plain = RunIn(scratch, "mosaic", {"blocks", "plain.tif", "--quiet"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(ReadGeoRaster(scratch.Path("plain.tif")).type, "UInt16");
    EXPECT_FALSE(ReadGeoRaster(scratch.Path("plain.tif")).transform.has_value());
    const CliRun kept =
        RunIn(scratch, "mosaic", {"blocks", "kept.tif", "--manifest", "kept.json", "--quiet"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(ReadGeoRaster(scratch.Path("kept.tif")).type, "Float32");
}

// Heights have no sample for a cell of a missing block: --fill gives it the nodata value, the
// source's or, when it declared none, NaN.
TEST(GeoreferencedMosaicTest, TheCellsOfMissingBlocksBecomeNodata) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    ASSERT_EQ(RunTiles(scratch,
                       {"model.tif", "model", "--quiet", "--scale", "100", "3200", "--edge", "pad"})
                  .exitCode,
              0);
    scratch.Write("map.raw", RawMapOf(512, 256, true, Sample64));
    ASSERT_EQ(RunTiles(scratch, {"map.raw", "raw", "--size", "512x256", "--layout", "rows",
                                 "--scale", "0", "65535", "--quiet"})
                  .exitCode,
              0);
    for (const char* folder : {"model", "raw"})
        std::filesystem::remove(scratch.Path(std::string(folder) + "/1_0.conv"));
    const CliRun refused = RunIn(scratch, "mosaic", {"model", "back.tif"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.starts_with("heightconv-cli: model: Missing 1 of 4 blocks"))
        << refused.err;

    ASSERT_EQ(RunIn(scratch, "mosaic", {"model", "back.tif", "--fill", "640", "--quiet"}).exitCode,
              0);
    const GeoRaster model = ReadGeoRaster(scratch.Path("back.tif"));
    ASSERT_EQ(model.failure, "");
    EXPECT_EQ(model.nodata, kModelNodata);
    EXPECT_EQ(model.values[10 * kModelWidth + 260], kModelNodata);  // in block (1, 0)
    EXPECT_NEAR(model.values[10 * kModelWidth + 250], ModelHeight(250, 10), 2);

    ASSERT_EQ(RunIn(scratch, "mosaic", {"raw", "raw.tif", "--fill", "0", "--quiet"}).exitCode, 0);
    const GeoRaster raw = ReadGeoRaster(scratch.Path("raw.tif"));
    ASSERT_EQ(raw.failure, "");
    ASSERT_TRUE(raw.nodata.has_value());
    EXPECT_TRUE(std::isnan(*raw.nodata));
    EXPECT_TRUE(std::isnan(raw.values[300]));
    // Samples that are multiples of 64 come back as the heights they were, the scale being 1:1.
    EXPECT_EQ(raw.values[512 * 5 + 7], Sample64(7, 5));
}

TEST(GeoreferencedMosaicTest, BlocksTheManifestDoesNotDescribeAreRefusedNamingBoth) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    ASSERT_EQ(
        RunTiles(scratch, {"model.tif", "blocks", "--quiet", "--scale", "auto", "--edge", "pad"})
            .exitCode,
        0);
    fs::copy_file(scratch.Path("blocks/0_0.conv"), scratch.Path("blocks/2_0.conv"));
    const CliRun beyond = RunIn(scratch, "mosaic", {"blocks", "back.tif"});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(beyond.err,
              "heightconv-cli: blocks/heightconv-blocks.json: It says the map is 2 × 2 blocks, "
              "but blocks/2_0.conv is block (2, 0) (--size gives the map another size)\n");
    EXPECT_FALSE(scratch.Exists("back.tif"));
    // The command line's size wins: the block beyond is no part of the map.
    EXPECT_EQ(
        RunIn(scratch, "mosaic", {"blocks", "back.tif", "--size", "300x260", "--quiet"}).exitCode,
        0);

    // A base the blocks were not made with, from the manifest: the failure names it.
    fs::remove(scratch.Path("blocks/2_0.conv"));
    std::string manifest = scratch.Read("blocks/heightconv-blocks.json");
    const std::string base = "\"rawBase\": -8192";
    manifest.replace(manifest.find(base), base.size(), "\"rawBase\": -8191");
    scratch.Write("blocks/heightconv-blocks.json", manifest);
    const CliRun refused = RunIn(scratch, "mosaic", {"blocks", "other.tif", "--jobs", "1"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.starts_with("heightconv-cli: block (0, 0): blocks/0_0.conv: Cell "))
        << refused.err;
    EXPECT_TRUE(refused.err.ends_with(
        "raw base -8192 would (the setting of blocks/heightconv-blocks.json)\n"))
        << refused.err;
    EXPECT_FALSE(scratch.Exists("other.tif"));
}

TEST(GeoreferencedMosaicTest, RefusesAnUnscaleItCannotDo) {
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(512, 256, true, Sample64));
    ASSERT_EQ(
        RunTiles(scratch, {"map.raw", "plain", "--size", "512x256", "--layout", "rows", "--quiet"})
            .exitCode,
        0);
    ASSERT_EQ(RunTiles(scratch, {"map.raw", "scaled", "--size", "512x256", "--layout", "rows",
                                 "--scale", "auto", "--quiet"})
                  .exitCode,
              0);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"plain", "back.tif", "--unscale"},
         "heightconv-cli: Option '--unscale' needs the manifest of blocks that tiles made with "
         "--scale: it holds the scale to undo\n"},
        {{"scaled", "back.png", "--unscale"},
         "heightconv-cli: Option '--unscale' writes a Float32 GeoTIFF: OUTPUT .tif or .tiff\n"},
        {{"scaled", "back.tif", "--unscale", "--rule", "picture"},
         "heightconv-cli: Option '--unscale' is for the raw rule's samples\n"},
        {{"scaled", "back.tif", "--unscale", "--no-unscale"},
         "heightconv-cli: Options --unscale and --no-unscale go apart\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const CliRun run = RunIn(scratch, "mosaic", c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
        EXPECT_FALSE(scratch.Exists(c.arguments[1]));
    }
    // A raw map's manifest gives its layout: a raw OUTPUT needs none.
    const CliRun raw = RunIn(scratch, "mosaic", {"plain", "back.r16"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_TRUE(scratch.Read("back.r16") == scratch.Read("map.raw"));
    EXPECT_TRUE(raw.err.ends_with("The blocks' settings from this manifest: --layout rows\n"))
        << raw.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
