#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "rasters/gdal_fixtures.h"
#include "tiles_support.h"

// A band of a map wider than 16,384 cells is read in pieces of 64 blocks: every block, on
// either side of a piece's edge, must be the block of the whole map.
namespace heightconv::cli_testing {
namespace {

constexpr int kPieceCells = 16384;
constexpr std::int32_t kRawBase = -8192;

// The file convert's rule makes of the map's block (bx, by), MixedSample at every cell of a
// width x height map, 0 beyond it.
std::string ExpectedBlock(int bx, int by, int width, int height) {
    auto samples = std::make_unique<SampleGrid>();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            const int map_x = bx * kBlockSize + x;
            const int map_y = by * kBlockSize + y;
            (*samples)[x][y] =
                map_x < width && map_y < height ? MixedSample(map_x, map_y) : std::uint16_t{0};
        }
    }
    return ExpectedFromSamples(*samples, kRawBase);
}

struct PieceCase {
    const char* name;
    int width;
    int height;
    std::vector<std::string> arguments;  // after INPUT and OUTDIR
};

TEST(TilesPiecesTest, BlocksOnEitherSideOfAPiecesEdgeAreThoseOfTheWholeMap) {
    Scratch scratch;
    // One piece and a part, so that blocks 63, 64 and 65 along the band meet at its edge.
    constexpr int kWide = kPieceCells + 2 * kBlockSize;
    scratch.Write("rows.r16", RawMap(kWide, kBlockSize, true));
    scratch.Write("columns.r16", RawMap(kBlockSize, kWide, false));
    // 300 cells past the piece: a partial block padded with 0, read in the second piece.
    constexpr int kPadded = kPieceCells + 300;
    ASSERT_TRUE(
        WriteRaster(scratch.Path("striped.tif"), {"GTiff",
                                                  "UInt16",
                                                  kPadded,
                                                  kBlockSize,
                                                  {[](int x, int y) { return MixedSample(x, y); }},
                                                  std::nullopt,
                                                  {}}));
    ASSERT_TRUE(
        WriteRaster(scratch.Path("values.tif"), {"GTiff",
                                                 "Float32",
                                                 kPadded,
                                                 kBlockSize,
                                                 {[](int x, int y) { return MixedSample(x, y); }},
                                                 std::nullopt,
                                                 {"TILED=YES", "COMPRESS=DEFLATE"}}));
    const std::string wide_size = std::to_string(kWide) + "x256";
    const std::string tall_size = "256x" + std::to_string(kWide);
    const PieceCase cases[] = {
        {"rows.r16", kWide, kBlockSize, {"--size", wide_size, "--layout", "rows"}},
        {"columns.r16", kBlockSize, kWide, {"--size", tall_size, "--layout", "columns"}},
        {"striped.tif", kPadded, kBlockSize, {"--edge", "pad"}},
        // Values through a scale that gives every sample back as it was.
        {"values.tif", kPadded, kBlockSize, {"--edge", "pad", "--scale", "0", "65535"}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--jobs", "3"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto files = Tiled(scratch, c.name, std::string("out-") + c.name, arguments);
        const bool rows = c.width > c.height;
        const int blocks = ((rows ? c.width : c.height) + kBlockSize - 1) / kBlockSize;
        ASSERT_EQ(files.size(), static_cast<std::size_t>(blocks));
        for (int along = blocks - 4; along < blocks; ++along) {
            const int bx = rows ? along : 0;
            const int by = rows ? 0 : along;
            EXPECT_TRUE(files.at(BlockFileName(bx, by)) == ExpectedBlock(bx, by, c.width, c.height))
                << "block " << bx << ", " << by;
        }
        EXPECT_TRUE(files.at(BlockFileName(0, 0)) == ExpectedBlock(0, 0, c.width, c.height));
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
