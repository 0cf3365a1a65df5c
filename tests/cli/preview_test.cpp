// The preview command and tiles --preview as whole processes: the colour and shading of known
// slopes, flat ground, missing blocks, scaling, the grid, and tiles' picture beside preview's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mosaic_support.h"
#include "tests/support/test_pictures.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// The conversion file of one block of samples, with the default base -8192.
std::string BlockOf(const std::function<std::uint16_t(int, int)>& sample) {
    return ExpectedFromSamples(*SamplesOf(256, 256, sample), -8192);
}

using testing::AlphaOf;
using Size = std::pair<int, int>;

testing::ReadPicture Picture(const Scratch& scratch, const std::string& name) {
    return testing::ReadBackPng(scratch.Path(name));
}

Size SizeOf(const testing::ReadPicture& image) {
    return {image.width, image.height};
}

std::string Text(const testing::ReadPicture& image, const char* key) {
    const auto found = image.text.find(key);
    return found == image.text.end() ? "" : found->second;
}

// The blocks of a width x height raw map of Sample64 in `folder`.
void MakeBlocks(const Scratch& scratch, const std::string& folder, int width, int height) {
    // The flag true stores the samples in rows, which has to agree with the "--layout rows" passed
    // to tiles below.
    scratch.Write("map.raw", RawMapOf(width, height, true, Sample64));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const CliRun run =
        RunIn(scratch, "tiles", {"map.raw", folder, "--size", size, "--layout", "rows", "--quiet"});
    // A failed ASSERT returns from this helper only, not from the test that called it; callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

struct SlopeCase {
    const char* name;
    std::function<std::uint16_t(int, int)> sample;
    int x;  // a pixel of height -4096 in the middle of the slope
    Colour colour;
};

// GoogleTest finds this overload by argument type and prints the name for a failing parameter,
// instead of dumping the bytes of the struct.
void PrintTo(const SlopeCase& c, std::ostream* os) {
    *os << c.name;
}

// Heights -8192 + 32 q, q = 4 x or 4 (255 - x): the ramp's colour at -4096, halfway from -8192
// to -32, is (205, 199, 124). A slope of one height unit across per unit along (32 per cell)
// facing west, towards the light, is lit 1.135 times flat ground; facing east, 0.485 times.
const SlopeCase kSlopes[] = {
    {"rising east", [](int x, int) { return static_cast<std::uint16_t>(x * 256); }, 128,
     ColourOf(233, 226, 141, 255)},
    {"rising west", [](int x, int) { return static_cast<std::uint16_t>((255 - x) * 256); }, 127,
     ColourOf(99, 96, 60, 255)},
};

class PreviewSlopeTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(PreviewSlopeTest, ColoursTheRiseAndShadesTheSlopeTheSameDownEveryColumn) {
    const SlopeCase& c = GetParam();
    Scratch scratch;
    scratch.Write("slope.conv", BlockOf(c.sample));
    const CliRun run = RunIn(scratch, "preview", {"slope.conv", "slope.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const testing::ReadPicture image = Picture(scratch, "slope.png");
    ASSERT_EQ(SizeOf(image), Size(256, 256)) << image.failure;
    EXPECT_EQ(image.format, "RGBA 8");
    EXPECT_EQ(Text(image, "Least height"), "-8192");
    EXPECT_EQ(Text(image, "Greatest height"), "-32");
    EXPECT_EQ(image.At(c.x, 100), c.colour);
    std::set<Colour> along;
    for (int x = 0; x < 256; ++x) {
        along.insert(image.At(x, 100));
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(image.At(x, y), image.At(x, 100)) << x << ", " << y;
    }
    EXPECT_GT(along.size(), 150u);
}

// The cases go without a name generator because their names contain spaces, which test names may
// not; PrintTo shows them instead.
INSTANTIATE_TEST_SUITE_P(Slopes, PreviewSlopeTest, ::testing::ValuesIn(kSlopes));

TEST(PreviewTest, FlatGroundIsOneColourTheRampsFirst) {
    Scratch scratch;
    scratch.Write("flat.conv", BlockOf([](int, int) -> std::uint16_t { return 4096; }));
    ASSERT_EQ(RunIn(scratch, "preview", {"flat.conv", "flat.png"}).exitCode, 0);
    const testing::ReadPicture image = Picture(scratch, "flat.png");
    ASSERT_EQ(SizeOf(image), Size(256, 256)) << image.failure;
    EXPECT_EQ(Text(image, "Least height"), "-7680");
    EXPECT_EQ(Text(image, "Greatest height"), "-7680");
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(image.At(x, y), ColourOf(38, 115, 64, 255)) << x << ", " << y;
    }
}

struct SizeCase {
    int mapWidth;
    int mapHeight;
    const char* size;  // "" for the default
    Size picture;
};

TEST(PreviewTest, TheLongerSideIsTheSizeOrTheMapsOwn) {
    const SizeCase cases[] = {
        {768, 512, "", {768, 512}},
        {768, 512, "300", {300, 200}},
        {768, 512, "4096", {768, 512}},
        {768, 256, "100", {100, 33}},
        {256, 768, "100", {33, 100}},
        {768, 512, "1", {1, 1}},
        {1280, 768, "", {1024, 614}},
        // 512 x 100 / 768 = 66.7: the shorter side is rounded, not cut.
        {768, 512, "100", {100, 67}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mapWidth) + "x" + std::to_string(c.mapHeight) + " " + c.size);
        Scratch scratch;
        ASSERT_NO_FATAL_FAILURE(MakeBlocks(scratch, "blocks", c.mapWidth, c.mapHeight));
        std::vector<std::string> arguments{"blocks", "p.png"};
        if (*c.size != '\0')
            arguments.insert(arguments.end(), {"--size", c.size});
        const CliRun run = RunIn(scratch, "preview", arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(SizeOf(Picture(scratch, "p.png")), c.picture);
    }
    Scratch scratch;
    scratch.Write("one.conv", BlockOf(Sample64));
    ASSERT_EQ(RunIn(scratch, "preview", {"one.conv", "one.png", "--size", "100"}).exitCode, 0);
    EXPECT_EQ(SizeOf(Picture(scratch, "one.png")), Size(100, 100));
}

// 768 x 512 cells in 300 x 200 pixels: pixel p shows cell (2p + 1) x 1.28, so block column 1
// (cells 256..511) is pixels 100..199 across and block row 0 pixels 0..99 down.
TEST(PreviewTest, AMissingBlockIsTransparentAndEverythingElseOpaque) {
    Scratch scratch;
    ASSERT_NO_FATAL_FAILURE(MakeBlocks(scratch, "blocks", kMapWidth, kMapHeight));
    fs::remove(scratch.Path("blocks/1_0.conv"));
    const CliRun run = RunIn(scratch, "preview", {"blocks", "hole.png", "--size", "300"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const testing::ReadPicture image = Picture(scratch, "hole.png");
    ASSERT_EQ(SizeOf(image), Size(300, 200)) << image.failure;
    int transparent = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int alpha = AlphaOf(image.At(x, y));
            ASSERT_TRUE(alpha == 0 || alpha == 255) << x << ", " << y;
            transparent += alpha == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(transparent, 100 * 100);
    EXPECT_EQ(AlphaOf(image.At(100, 0)), 0);
    EXPECT_EQ(AlphaOf(image.At(199, 99)), 0);
    EXPECT_EQ(AlphaOf(image.At(99, 0)), 255);
    EXPECT_EQ(AlphaOf(image.At(200, 0)), 255);
    EXPECT_EQ(AlphaOf(image.At(150, 100)), 255);
}

TEST(PreviewTest, TheGridDrawsTheBlockBorders) {
    Scratch scratch;
    ASSERT_NO_FATAL_FAILURE(MakeBlocks(scratch, "blocks", kMapWidth, kMapHeight));
    ASSERT_EQ(RunIn(scratch, "preview", {"blocks", "plain.png"}).exitCode, 0);
    ASSERT_EQ(RunIn(scratch, "preview", {"blocks", "grid.png", "--grid"}).exitCode, 0);
    const testing::ReadPicture plain = Picture(scratch, "plain.png");
    const testing::ReadPicture grid = Picture(scratch, "grid.png");
    const Colour line = ColourOf(24, 24, 24, 255);
    for (const auto& [x, y] : {std::pair{256, 10}, {512, 300}, {10, 256}, {700, 256}})
        EXPECT_EQ(grid.At(x, y), line) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 10}, {257, 10}, {10, 255}, {10, 257}})
        EXPECT_EQ(grid.At(x, y), plain.At(x, y)) << x << ", " << y;
}

struct TilesPreviewCase {
    const char* name;
    bool rows;
    std::vector<std::string> options;
    bool someThere;  // two blocks of another map are there first, and --skip-existing
    int width = 1280;
    int height = 768;
    Size picture{1024, 614};
};

void PrintTo(const TilesPreviewCase& c, std::ostream* os) {
    *os << c.name;
}

class TilesPreviewTest : public ::testing::TestWithParam<TilesPreviewCase> {};

// 1280 x 768 cells, scaled to 1024 x 614; a 300 x 300 map padded to 512 x 512 cells, drawn at
// the map's own size, as the preview of the folder draws it after the folder's manifest, with
// the padding cut off.
TEST_P(TilesPreviewTest, IsThePictureThatPreviewDrawsOfTheFolder) {
    const TilesPreviewCase& c = GetParam();
    Scratch scratch;
    if (c.someThere) {
        ASSERT_NO_FATAL_FAILURE(MakeBlocks(scratch, "blocks", 1280, 768));
        for (const auto& entry : fs::directory_iterator(scratch.Path("blocks"))) {
            const std::string name = entry.path().filename().string();
            if (name != "3_1.conv" && name != "0_2.conv")
                fs::remove(entry.path());
        }
        // One byte too long: no block of this run, so made again, not read back.
        scratch.Write("blocks/1_1.conv", BlockOf(Sample64) + "x");
    }
    scratch.Write("map.raw", RawMapOf(c.width, c.height, c.rows, MixedSample));
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::vector<std::string> tiles{"map.raw", "blocks",    "--size",
                                   size,      "--layout",  c.rows ? "rows" : "columns",
                                   "--quiet", "--preview", "tiles.png"};
    tiles.insert(tiles.end(), c.options.begin(), c.options.end());
    const CliRun run = RunIn(scratch, "tiles", tiles);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(RunIn(scratch, "preview", {"blocks", "preview.png"}).exitCode, 0);
    EXPECT_EQ(SizeOf(Picture(scratch, "tiles.png")), c.picture);
    EXPECT_TRUE(scratch.Read("tiles.png") == scratch.Read("preview.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TilesPreviewTest,
    ::testing::Values(TilesPreviewCase{"rows", true, {"--jobs", "2"}, false},
                      TilesPreviewCase{"columns", false, {"--jobs", "3"}, false},
                      TilesPreviewCase{"skipping", true, {"--skip-existing"}, true},
                      TilesPreviewCase{
                          "padded", true, {"--edge", "pad"}, false, 300, 300, Size(300, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewTest, RefusesWhatItCannotDraw) {
    Scratch scratch;
    fs::create_directories(scratch.Path("blocks"));
    scratch.Write("blocks/0_0.conv", "bad");
    scratch.Write("one.conv", BlockOf(Sample64));
    fs::create_directories(scratch.Path("long"));
    scratch.Write("long/0_0.conv", BlockOf(Sample64) + "x");
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"preview", "blocks", "p.png"},
         1,
         "heightconv-cli: block (0, 0): blocks/0_0.conv: Not a conversion file: it holds 3 bytes "
         "instead of 393234\n"},
        {{"preview", "long/0_0.conv", "p.png"},
         1,
         "heightconv-cli: long/0_0.conv: Not a conversion file: it holds 393235 bytes instead of "
         "393234\n"},
        {{"preview", "long", "p.png"},
         1,
         "heightconv-cli: block (0, 0): long/0_0.conv: Not a conversion file: it holds 393235 "
         "bytes instead of 393234\n"},
        {{"preview", "one.conv", "p.jpg"},
         1,
         "heightconv-cli: p.jpg: Cannot write the extension .jpg: use .png\n"},
        {{"preview", "one.conv", "p.png", "--size", "4097"},
         2,
         "heightconv-cli: Option '--size' takes a whole number from 1 to 4096, not '4097'\n"},
        {{"preview", "one.conv", "p.png", "--name", "{y}/{x}.conv"},
         2,
         "heightconv-cli: Option '--name' is for a folder of blocks, not one file\n"},
        {{"tiles", "map.raw", "out", "--preview", "p.png", "--shard", "0/2"},
         2,
         "heightconv-cli: Options --preview and --shard go apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
        const CliRun run = RunCli(c.arguments, scratch.Folder());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
        EXPECT_FALSE(scratch.Exists("p.png"));
        EXPECT_FALSE(scratch.Exists("p.jpg"));
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
