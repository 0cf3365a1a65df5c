// mosaic's GeoTIFF with the user's GDAL creation options (--co): each over mosaic's own, the
// cells the same whatever the storage, and a name or value the GTiff driver refuses failing
// before any file is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gdal_raster.h"
#include "mosaic_support.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

class CreationOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, Sample64));
        const CliRun run =
            RunIn(scratch_, "tiles",
                  {"map.raw", "blocks", "--size", "768x512", "--layout", "rows", "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    CliRun Mosaic(const std::string& output, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"blocks", output, "--quiet"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunIn(scratch_, "mosaic", arguments);
    }
    Scratch scratch_;
};

struct StoredCase {
    std::vector<std::string> options;
    const char* compression;  // as GDAL reports it, "" for none
    const char* predictor;
    int blockWidth;
    int blockHeight;
};

TEST_F(CreationOptionsTest, EachOptionIsOverMosaicsOwnAndTheCellsStay) {
    const StoredCase cases[] = {
        {{}, "DEFLATE", "2", 256, 256},
        {{"--co", "COMPRESS=ZSTD"}, "ZSTD", "2", 256, 256},
        // Names in any case, as GDAL takes them; no compression takes no predictor.
        {{"--co", "compress=NONE"}, "", "", 256, 256},
        {{"--co=COMPRESS=PACKBITS"}, "PACKBITS", "", 256, 256},
        {{"--co", "COMPRESS=LZW", "--co", "PREDICTOR=1"}, "LZW", "", 256, 256},
        {{"--co", "BLOCKXSIZE=512", "--co", "BLOCKYSIZE=128", "--co", "NUM_THREADS=1"},
         "DEFLATE",
         "2",
         512,
         128},
        // Strips of mosaic's 256 rows.
        {{"--co", "TILED=NO", "--co", "COMPRESS=NONE"}, "", "", kMapWidth, 256},
    };
    for (const StoredCase& c : cases) {
        std::string shown;
        for (const std::string& word : c.options)
            shown += word + " ";
        fs::remove(scratch_.Path("map.tif"));
        const CliRun run = Mosaic("map.tif", c.options);
        ASSERT_EQ(run.exitCode, 0) << shown << run.err;
        const GdalRaster raster = ReadGdalRaster(scratch_.Path("map.tif"));
        ASSERT_EQ(raster.failure, "") << shown;
        EXPECT_EQ(raster.compression, c.compression) << shown;
        EXPECT_EQ(raster.predictor, c.predictor) << shown;
        EXPECT_EQ(raster.blockWidth, c.blockWidth) << shown;
        EXPECT_EQ(raster.blockHeight, c.blockHeight) << shown;
        EXPECT_TRUE(raster.cells == CellsFrom(kMapWidth, kMapHeight, Sample64)) << shown;
        EXPECT_EQ(TemporaryNames(scratch_.Folder()), std::vector<std::string>{}) << shown;
    }
}

struct RefusedCase {
    const char* output;
    std::vector<std::string> options;
    int exitCode;
    const char* message;
};

TEST_F(CreationOptionsTest, WhatTheDriverRefusesFailsNamingItBeforeAnyFile) {
    const RefusedCase cases[] = {
        {"map.tif",
         {"--co", "FOO=1"},
         1,
         "heightconv-cli: map.tif: GDAL's GTiff driver has no creation option FOO (--co "
         "FOO=...; 'gdalinfo --format GTiff' lists them)\n"},
        // A good option first does not let a later one through.
        {"map.tif",
         {"--co", "COMPRESS=ZSTD", "--co", "ZLEVLE=9"},
         1,
         "heightconv-cli: map.tif: GDAL's GTiff driver has no creation option ZLEVLE (--co "
         "ZLEVLE=...; 'gdalinfo --format GTiff' lists them)\n"},
        {"map.tif",
         {"--co", "COMPRESS=BOGUS"},
         1,
         "heightconv-cli: map.tif: GDAL's GTiff driver refuses --co COMPRESS=BOGUS ('BOGUS' is "
         "an unexpected value for COMPRESS creation option of type string-select.)\n"},
        {"map.tif",
         {"--co", "tfw=YES"},
         1,
         "heightconv-cli: map.tif: --co TFW would write a file beside the GeoTIFF, which mosaic "
         "does not make\n"},
        {"map.tif",
         {"--co", "COMPRESS"},
         2,
         "heightconv-cli: Option '--co' takes NAME=VALUE, a creation option of GDAL's GTiff "
         "driver such as COMPRESS=ZSTD, not 'COMPRESS'\n"
         "Try 'heightconv-cli mosaic --help' for more information.\n"},
        {"map.tif",
         {"--co", "=DEFLATE"},
         2,
         "heightconv-cli: Option '--co' takes NAME=VALUE, a creation option of GDAL's GTiff "
         "driver such as COMPRESS=ZSTD, not '=DEFLATE'\n"
         "Try 'heightconv-cli mosaic --help' for more information.\n"},
        {"map.png",
         {"--co", "COMPRESS=ZSTD"},
         2,
         "heightconv-cli: Option '--co' is for a GeoTIFF OUTPUT (.tif, --format tif)\n"
         "Try 'heightconv-cli mosaic --help' for more information.\n"},
    };
    for (const RefusedCase& c : cases) {
        const CliRun run = Mosaic(c.output, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists(scratch_.Path(c.output))) << c.message;
        EXPECT_EQ(TemporaryNames(scratch_.Folder()), std::vector<std::string>{}) << c.message;
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
