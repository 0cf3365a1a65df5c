// The manifest tiles writes beside the blocks: what it holds for rasters, raw maps and pictures,
// and that every shard of one command writes the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "dem_fixtures.h"
#include "georeferenced_raster.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

using Json = nlohmann::json;

// The program and version --version names.
std::string Program(const Scratch& scratch) {
    std::string version = RunCli({"--version"}, scratch.Folder()).out;
    return version.substr(0, version.find('\n'));
}

// What a manifest records of a file: its size, and its modification time in UTC to the
// nanosecond.
Json InputOf(const Scratch& scratch, const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::stat(scratch.Path(name).c_str(), &info), 0);
    struct tm parts {};
    gmtime_r(&info.st_mtim.tv_sec, &parts);
    char text[80];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09ldZ", info.st_mtim.tv_nsec);
    return {{"name", name},
            {"bytes", static_cast<std::int64_t>(info.st_size)},
            {"modified", std::string(text, length) + fraction}};
}

Json Manifest(const Scratch& scratch, const std::string& path) {
    const std::string text = scratch.Read(path);
    EXPECT_TRUE(text.ends_with("}\n")) << text;
    return Json::parse(text, nullptr, false);
}

struct ManifestCase {
    const char* name;
    std::vector<std::string> tiles;  // after "tiles INPUT blocks --quiet"
    std::string input;
    Json expected;    // every field but the input and the coordinate system
    const char* crs;  // what its WKT must be, or nullptr for none
};

TEST(ManifestTest, RecordsTheMapTheSettingsAndWhereTheCellsLie) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("geographic.tif"), ModelRaster(kGeographicCrs)));
    ASSERT_TRUE(WriteRaster(scratch.Path("projected.tif"), ModelRaster(kProjectedCrs)));
    ASSERT_TRUE(WriteRaster(scratch.Path("N46E007.hgt"), TileRaster()));
    scratch.Write("map.raw", RawMap(768, 512, true));
    // Samples 1000 + x + y: from 1000 to 2278.
    scratch.Write("map.png",
                  PictureBytes(Grey16Picture(768, 512,
                                             [](int x, int y) {
                                                 return static_cast<std::uint16_t>(1000 + x + y);
                                             }),
                               "PNG"));
    const Json usual = {{"heightconvBlocks", 1},   {"program", Program(scratch)},
                        {"names", "{x}_{y}.conv"}, {"rule", "raw"},
                        {"modifier", 18},          {"rawBase", -8192},
                        {"firstByte", 22},         {"secondByte", 23},
                        {"layout", nullptr},       {"edge", "error"},
                        {"scale", nullptr},        {"band", nullptr},
                        {"nodata", nullptr},       {"nodataSample", nullptr},
                        {"fillVoids", nullptr},    {"geoTransform", nullptr}};
    const auto with = [&usual](const Json& changes) {
        Json expected = usual;
        expected.update(changes);
        return expected;
    };
    const double tile_cell = 1.0 / 1200;
    const ManifestCase cases[] = {
        {"a Float32 model in EPSG:4326, scale found by auto",
         {"--scale", "auto", "--edge", "pad"},
         "geographic.tif",
         with({{"map", {{"width", 300}, {"height", 260}, {"columns", 2}, {"rows", 2}}},
               {"edge", "pad"},
               {"scale", {{"least", 120.25}, {"greatest", 3100.75}, {"auto", true}}},
               {"band", 1},
               {"nodata", -9999.0},
               {"nodataSample", 0},
               {"geoTransform", {6.0, 0.001, 0.0, 46.26, 0.0, -0.001}}}),
         kGeographicCrs},
        {"a projected model, scale given, its own settings",
         {"--scale", "0", "4000", "--edge", "crop", "--nodata-sample", "7", "--name",
          "{y}/{x}.conv", "--raw-base", "$100", "--modifier", "20", "--first-byte", "x10"},
         "projected.tif",
         with({{"map", {{"width", 300}, {"height", 260}, {"columns", 1}, {"rows", 1}}},
               {"names", "{y}/{x}.conv"},
               {"modifier", 20},
               {"rawBase", 256},
               {"firstByte", 16},
               {"edge", "crop"},
               {"scale", {{"least", 0.0}, {"greatest", 4000.0}, {"auto", false}}},
               {"band", 1},
               {"nodata", -9999.0},
               {"nodataSample", 7},
               {"geoTransform", {500000.0, 30.0, 0.0, 5200000.0, 0.0, -30.0}}}),
         kProjectedCrs},
        {"an SRTM tile, voids filled",
         {"--scale", "-500", "9000", "--edge", "pad", "--fill-voids"},
         "N46E007.hgt",
         with({{"map", {{"width", 1201}, {"height", 1201}, {"columns", 5}, {"rows", 5}}},
               {"edge", "pad"},
               {"scale", {{"least", -500.0}, {"greatest", 9000.0}, {"auto", false}}},
               {"band", 1},
               {"nodata", -32768.0},
               {"nodataSample", 0},
               {"fillVoids", {{"distance", 100}}},
               {"geoTransform",
                {7 - tile_cell / 2, tile_cell, 0.0, 47 + tile_cell / 2, 0.0, -tile_cell}}}),
         kGeographicCrs},
        {"a raw map in rows",
         {"--size", "768x512", "--layout", "rows"},
         "map.raw",
         with({{"map", {{"width", 768}, {"height", 512}, {"columns", 3}, {"rows", 2}}},
               {"layout", "rows"}}),
         nullptr},
        {"a 16-bit PNG through a scale",
         {"--scale", "auto"},
         "map.png",
         with({{"map", {{"width", 768}, {"height", 512}, {"columns", 3}, {"rows", 2}}},
               {"scale", {{"least", 1000.0}, {"greatest", 2278.0}, {"auto", true}}}}),
         nullptr},
    };
    int folder = 0;
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string blocks = "blocks" + std::to_string(folder++);
        std::vector<std::string> arguments{c.input, blocks};
        arguments.insert(arguments.end(), c.tiles.begin(), c.tiles.end());
        const CliRun run = RunTiles(scratch, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json manifest = Manifest(scratch, blocks + "/heightconv-blocks.json");
        ASSERT_TRUE(manifest.is_object());
        EXPECT_EQ(manifest["input"], InputOf(scratch, c.input));
        if (c.crs != nullptr) {
            ASSERT_TRUE(manifest["crs"].is_string());
            EXPECT_TRUE(SameCrs(manifest["crs"].get<std::string>(), c.crs)) << manifest["crs"];
        } else {
            EXPECT_TRUE(manifest["crs"].is_null());
        }
        manifest.erase("input");
        manifest.erase("crs");
        EXPECT_EQ(manifest, c.expected) << manifest.dump(2);
    }
}

TEST(ManifestTest, EveryShardWritesTheSameBytesAsTheWholeRun) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    const std::vector<std::string> common{"--scale", "auto", "--edge", "pad", "--quiet"};
    const auto tiles = [&](const std::string& folder, std::vector<std::string> more) {
        std::vector<std::string> arguments{"model.tif", folder};
        arguments.insert(arguments.end(), common.begin(), common.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        const CliRun run = RunTiles(scratch, arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return scratch.Read(folder + "/heightconv-blocks.json");
    };
    const std::string whole = tiles("whole", {});
    ASSERT_TRUE(whole.starts_with("{\n  \"heightconvBlocks\": 1,\n")) << whole;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string shard = std::to_string(k) + "/3";
        EXPECT_EQ(
            tiles("shard" + std::to_string(k), {"--shard", shard, "--jobs", std::to_string(k + 1)}),
            whole);
    }
    // All shards into one folder, and a rerun that skips what is there: the same manifest.
    for (const char* shard : {"1/2", "0/2"})
        EXPECT_EQ(tiles("shared", {"--shard", shard}), whole);
    EXPECT_EQ(tiles("shared", {"--skip-existing"}), whole);
    // --manifest puts it elsewhere, and only there.
    EXPECT_EQ(tiles("elsewhere", {"--manifest", "model-blocks.json"}), "<missing>");
    EXPECT_EQ(scratch.Read("model-blocks.json"), whole);
}

// A manifest describes blocks that are all there: a run that fails after some of them leaves
// none.
TEST(ManifestTest, ARunThatFailsMidwayWritesNoManifest) {
    Scratch scratch;
    std::vector<std::string> halves;
    for (int h = 0; h < 2; ++h) {
        const std::string name = scratch.Path("half" + std::to_string(h) + ".tif");
        RasterContent half{"GTiff", "UInt16", 512, 256, {[](int x, int y) { return x + y; }}};
        half.geoTransform = {0, 1, 0, -256.0 * h, 0, -1};
        ASSERT_TRUE(WriteRaster(name, half));
        halves.push_back(name);
    }
    ASSERT_TRUE(WriteVrt(scratch.Path("map.vrt"), halves));
    std::filesystem::remove(halves[1]);
    const CliRun run = RunTiles(scratch, {"map.vrt", "blocks", "--jobs", "1", "--quiet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(scratch.Exists("blocks/0_0.conv"));
    EXPECT_FALSE(scratch.Exists("blocks/heightconv-blocks.json"));
}

}  // namespace
}  // namespace heightconv::cli_testing
