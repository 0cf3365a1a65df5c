// preview of a raster, directly: the picture that preview draws of the blocks tiles makes of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli_runner.h"
#include "dem_fixtures.h"
#include "mosaic_support.h"
#include "tests/support/test_pictures.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

TEST(RasterPreviewTest, IsThePreviewOfItsBlocks) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    const CliRun tiled = RunTiles(scratch, {"model.tif", "blocks", "--scale", "auto", "--edge",
                                            "pad", "--quiet", "--preview", "tiles.png"});
    ASSERT_EQ(tiled.exitCode, 0) << tiled.err;
    // At the map's own size, scaled down (pixels across block edges), with the grid.
    const std::vector<std::vector<std::string>> looks{{}, {"--size", "111"}, {"--grid"}};
    int index = 0;
    for (const auto& look : looks) {
        SCOPED_TRACE(index);
        const std::string of_blocks = "blocks" + std::to_string(index) + ".png";
        const std::string of_raster = "raster" + std::to_string(index++) + ".png";
        std::vector<std::string> blocks{"blocks", of_blocks};
        blocks.insert(blocks.end(), look.begin(), look.end());
        std::vector<std::string> raster{"model.tif", of_raster, "--scale", "auto"};
        raster.insert(raster.end(), look.begin(), look.end());
        ASSERT_EQ(RunIn(scratch, "preview", blocks).exitCode, 0);
        const CliRun run = RunIn(scratch, "preview", raster);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(scratch.Read(of_raster) == scratch.Read(of_blocks));
    }
    // The raster's own size: the padding of its blocks is no part of the picture.
    const testing::ReadPicture raster0 = testing::ReadBackPng(scratch.Path("raster0.png"));
    const testing::ReadPicture raster1 = testing::ReadBackPng(scratch.Path("raster1.png"));
    EXPECT_EQ(std::pair(raster0.width, raster0.height), std::pair(kModelWidth, kModelHeight));
    EXPECT_EQ(std::pair(raster1.width, raster1.height), std::pair(111, 96));
    EXPECT_TRUE(scratch.Read("tiles.png") == scratch.Read("blocks0.png"));
}

TEST(RasterPreviewTest, RefusesWhatOnlyARasterTakes) {
    Scratch scratch;
    ASSERT_TRUE(WriteRaster(scratch.Path("model.tif"), ModelRaster(kGeographicCrs)));
    scratch.Write("map.raw", RawMapOf(256, 256, true, Sample64));
    ASSERT_EQ(
        RunTiles(scratch, {"map.raw", "blocks", "--size", "256x256", "--layout", "rows", "--quiet"})
            .exitCode,
        0);
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"blocks", "p.png", "--scale", "auto"},
         2,
         "heightconv-cli: Option '--scale' is for a raster (.tif, .tiff, .hgt, .asc or .vrt)\n"},
        {{"blocks/0_0.conv", "p.png", "--fill-voids"},
         2,
         "heightconv-cli: Option '--fill-voids' is for a raster (.tif, .tiff, .hgt, .asc or "
         ".vrt)\n"},
        {{"blocks/0_0.conv", "p.png", "--manifest", "m.json"},
         2,
         "heightconv-cli: Option '--manifest' is for a folder of blocks, not one file\n"},
        {{"model.tif", "p.png", "--name", "{y}/{x}.conv", "--scale", "auto"},
         2,
         "heightconv-cli: Option '--name' is for a folder of blocks, not one file\n"},
        {{"model.tif", "p.png"},
         1,
         "heightconv-cli: model.tif: A raster of Float32 values needs --scale LEAST GREATEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const CliRun run = RunIn(scratch, "preview", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
        EXPECT_FALSE(scratch.Exists("p.png"));
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
