// The mosaic command as a whole process: the way back of tiles for each rule and output, maps
// cut to a size, missing blocks filled, names in folders and the notes it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mosaic_support.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// One kind of output with the options for both directions, so that the same test body can write
// each format and read it back.
struct OutputCase {
    const char* output;
    std::vector<std::string> options;       // mosaic's, beyond the rule's
    std::vector<std::string> tilesOptions;  // what tiles needs to read the output back
    bool tilesReadsIt;                      // GeoTIFFs are checked through GDAL instead
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.output;
}

std::string LayoutOf(const OutputCase& c) {
    // The options are either empty or exactly --layout and its value, so a count of two means the
    // second is the layout. Adding another option to a case would break this.
    return c.options.size() == 2 ? c.options[1] : "";
}

std::vector<std::string> With(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The blocks folder is missing on purpose: callers insert it at position 1, directly after
// map.raw, because tiles takes the input and the folder in that order.
const std::vector<std::string> kRawMap{"map.raw",  "--size", "768x512",
                                       "--layout", "rows",   "--quiet"};

class RawRuleTest : public ::testing::TestWithParam<OutputCase> {
  protected:
    // tiles of `sample` as a 768 x 512 raw map into `folder`.
    void Tile(const std::function<std::uint16_t(int, int)>& sample, const std::string& folder) {
        // The map is always written under the same name, so a second call in one test replaces the
        // first map; the blocks stay apart through the folder.
        scratch_.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, sample));
        std::vector<std::string> arguments = kRawMap;
        arguments.insert(arguments.begin() + 1, folder);
        const CliRun run = RunIn(scratch_, "tiles", arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    // GoogleTest builds a new fixture for each test, so every case has a folder of its own.
    Scratch scratch_;
};

// A suite of its own with the same helper, so that it can be instantiated with fewer outputs than
// its base.
class RawRoundTripTest : public RawRuleTest {};

TEST_P(RawRuleTest, GivesBackSamplesThatAreMultiplesOf64) {
    const OutputCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Tile(Sample64, "blocks"));
    const CliRun run = RunIn(scratch_, "mosaic", With({"blocks", c.output}, c.options));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // A block file is 393234 bytes, so six make 2359404, shown as 2.4 MB. The time after it varies
    // and is not compared.
    EXPECT_TRUE(run.err.starts_with("6 blocks (2.4 MB) in ")) << run.err;
    EXPECT_TRUE(CellsOf(scratch_.Path(c.output), kMapWidth, kMapHeight, 16, LayoutOf(c)) ==
                CellsFrom(kMapWidth, kMapHeight, Sample64));
    EXPECT_EQ(TemporaryNames(scratch_.Folder()), std::vector<std::string>{});
}

// Samples that are not multiples of 64 do not come back, but the blocks do.
TEST_P(RawRoundTripTest, TilesOfTheMapMakesTheBlocksAgain) {
    const OutputCase& c = GetParam();
    // MixedSample keeps its low bits, which the raw rule does not give back. The comparison is
    // therefore made between block files and not between maps.
    ASSERT_NO_FATAL_FAILURE(Tile(MixedSample, "blocks"));
    const CliRun run =
        RunIn(scratch_, "mosaic", With({"blocks", c.output, "--quiet", "--jobs", "3"}, c.options));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const CliRun again =
        RunIn(scratch_, "tiles", With({c.output, "again", "--quiet"}, c.tilesOptions));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const auto blocks = FilesIn(scratch_.Path("blocks"));
    // The count guards the comparison below, which two empty folders would also pass.
    EXPECT_EQ(blocks.size(), 6u);
    EXPECT_TRUE(FilesIn(scratch_.Path("again")) == blocks);
}

// The GeoTIFF has to stay last, because the second instantiation drops the last entry to leave out
// the output that tiles cannot read.
const OutputCase kRawOutputs[] = {
    {"map.r16", {"--layout", "rows"}, {"--size", "768x512", "--layout", "rows"}, true},
    {"map.bin", {"--layout", "columns"}, {"--size", "768x512", "--layout", "columns"}, true},
    {"map.png", {}, {}, true},
    {"map.tif", {}, {}, false},
};

std::string OutputName(const ::testing::TestParamInfo<OutputCase>& info) {
    // GoogleTest allows only letters, digits and underscores in these names, so the dot cannot
    // stay: map.r16 becomes r16.
    const std::string name = info.param.output;
    return name.substr(name.find('.') + 1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RawRuleTest, ::testing::ValuesIn(kRawOutputs), OutputName);
// tiles reads no GeoTIFF: the one above is read through GDAL.
INSTANTIATE_TEST_SUITE_P(Outputs, RawRoundTripTest,
                         ::testing::ValuesIn(std::begin(kRawOutputs), std::end(kRawOutputs) - 1),
                         OutputName);

// Levels of an 8-bit grey picture come back as they were, with the same modifier.
class PictureRuleTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(PictureRuleTest, GivesBackTheLevelsAndTheBlocks) {
    const OutputCase& c = GetParam();
    Scratch scratch;
    scratch.Write("levels.png",
                  PictureBytes(GreyPicture(kMapWidth, kMapHeight, MixedLevel), "PNG"));
    const std::vector<std::string> modifier{"--modifier", "20", "--quiet"};
    ASSERT_EQ(RunIn(scratch, "tiles", With({"levels.png", "blocks"}, modifier)).exitCode, 0);
    const CliRun run =
        RunIn(scratch, "mosaic", With({"blocks", c.output, "--rule", "picture"}, modifier));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(CellsOf(scratch.Path(c.output), kMapWidth, kMapHeight, 8) ==
                CellsFrom(kMapWidth, kMapHeight, MixedLevel));
    if (!c.tilesReadsIt)
        return;
    ASSERT_EQ(RunIn(scratch, "tiles", With({c.output, "again"}, modifier)).exitCode, 0);
    const auto blocks = FilesIn(scratch.Path("blocks"));
    EXPECT_EQ(blocks.size(), 6u);
    EXPECT_TRUE(FilesIn(scratch.Path("again")) == blocks);
}

INSTANTIATE_TEST_SUITE_P(Outputs, PictureRuleTest,
                         ::testing::Values(OutputCase{"map.png", {}, {}, true},
                                           OutputCase{"map.bmp", {}, {}, true},
                                           OutputCase{"map.tif", {}, {}, false}),
                         OutputName);

struct CutCase {
    int width;
    int height;
    const char* layout;
};

// Maps past whole blocks (700 x 300: 188 and 44 cells; 512 x 300: 44 cells down), in either
// layout: a raw file in columns lays each column's piece of a strip at its own offset, which a
// last strip shorter than 256 rows puts elsewhere than a whole one.
TEST(MosaicTest, SizeCutsTheRightAndBottomBlocksAsTilesPadsThem) {
    const CutCase cases[] = {{700, 300, "rows"}, {512, 300, "columns"}, {700, 300, "columns"}};
    for (const CutCase& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size + " " + c.layout);
        Scratch scratch;
        const std::string map =
            RawMapOf(c.width, c.height, std::string(c.layout) == "rows", Sample64);
        scratch.Write("map.raw", map);
        const std::vector<std::string> raw{"--size", size, "--layout", c.layout, "--quiet"};
        ASSERT_EQ(
            RunIn(scratch, "tiles", With({"map.raw", "padded", "--edge", "pad"}, raw)).exitCode, 0);
        const CliRun run = RunIn(scratch, "mosaic", With({"padded", "back.raw"}, raw));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(scratch.Read("back.raw") == map);
        ASSERT_EQ(
            RunIn(scratch, "tiles", With({"back.raw", "again", "--edge", "pad"}, raw)).exitCode, 0);
        EXPECT_TRUE(FilesIn(scratch.Path("again")) == FilesIn(scratch.Path("padded")));
    }

    // Cropped, the map is the blocks that are left: its top-left 512 x 256 cells.
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(700, 300, true, Sample64));
    const std::vector<std::string> raw{"--size", "700x300", "--layout", "rows", "--quiet"};
    ASSERT_EQ(RunIn(scratch, "tiles", With({"map.raw", "cropped", "--edge", "crop"}, raw)).exitCode,
              0);
    const CliRun cropped =
        RunIn(scratch, "mosaic", {"cropped", "crop.raw", "--layout", "rows", "--quiet"});
    ASSERT_EQ(cropped.exitCode, 0) << cropped.err;
    EXPECT_TRUE(scratch.Read("crop.raw") == RawMapOf(512, 256, true, Sample64));
}

TEST(MosaicTest, MissingBlocksAreNamedThenFilled) {
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, Sample64));
    std::vector<std::string> tiles = kRawMap;
    tiles.insert(tiles.begin() + 1, "blocks");
    ASSERT_EQ(RunIn(scratch, "tiles", tiles).exitCode, 0);
    // The two removed blocks leave (2, 0) and (0, 1) in place, so the largest column and row are
    // still seen and the map stays 3 x 2 without a --size.
    fs::remove(scratch.Path("blocks/1_0.conv"));
    fs::remove(scratch.Path("blocks/2_1.conv"));

    const CliRun refused = RunIn(scratch, "mosaic", {"blocks", "map.png"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "heightconv-cli: blocks: Missing 2 of 6 blocks: block (1, 0) (no 1_0.conv), block "
              "(2, 1) (no 2_1.conv); --fill N fills them\n");
    EXPECT_FALSE(scratch.Exists("map.png"));

    // A size beyond the blocks leaves whole blocks missing too.
    const CliRun wider = RunIn(scratch, "mosaic", {"blocks", "map.png", "--size", "1200x512"});
    // 1200 cells need five columns, as 4 x 256 is only 1024, so two rows make 10 blocks. Four
    // files exist and six are missing; the message names the first three and counts the others.
    EXPECT_EQ(wider.exitCode, 1);
    EXPECT_EQ(wider.err,
              "heightconv-cli: blocks: Missing 6 of 10 blocks: block (1, 0) (no 1_0.conv), block "
              "(3, 0) (no 3_0.conv), block (4, 0) (no 4_0.conv) and 3 more; --fill N fills them\n");

    const CliRun filled = RunIn(scratch, "mosaic", {"blocks", "map.png", "--fill", "640"});
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    // Only blocks that were read count here: 4 x 393234 bytes is about 1.6 MB. The filled ones are
    // told apart at the end of the line.
    EXPECT_TRUE(filled.err.starts_with("4 blocks (1.6 MB) in ")) << filled.err;
    EXPECT_TRUE(filled.err.ends_with(", 2 filled\n")) << filled.err;
    const auto cells = CellsOf(scratch.Path("map.png"), kMapWidth, kMapHeight, 16);
    EXPECT_TRUE(cells == CellsFrom(kMapWidth, kMapHeight, [](int x, int y) -> std::uint16_t {
                    // Dividing by 256 gives the block column, so the two conditions cover exactly
                    // the cells of (1, 0) and (2, 1).
                    const bool missing = (x / 256 == 1 && y < 256) || (x / 256 == 2 && y >= 256);
                    return missing ? 640 : Sample64(x, y);
                }));
}

TEST(MosaicTest, ReadsTheNamesTilesGaveIgnoringOtherFiles) {
    // The patterns cover row before column, padded numbers and a name with folders only: block (2,
    // 1) becomes 1/2.conv, row01-col002.conv and 2/1/b.conv. Exchanging the two numbers would move
    // the cells and fail the comparison.
    const char* patterns[] = {"{y}/{x}.conv", "row{y:02}-col{x:03}.conv", "{x}/{y}/b.conv"};
    Scratch scratch;
    const std::string map = RawMapOf(kMapWidth, kMapHeight, true, Sample64);
    scratch.Write("map.raw", map);
    int folder = 0;
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        // Each pattern gets a new folder, so files named by an earlier one cannot be picked up.
        const std::string blocks = "blocks" + std::to_string(folder++);
        std::vector<std::string> tiles = With(kRawMap, {"--name", pattern});
        tiles.insert(tiles.begin() + 1, blocks);
        ASSERT_EQ(RunIn(scratch, "tiles", tiles).exitCode, 0);
        // Neither this file nor the next fits any of the patterns; taking one for a block would
        // make the run fail.
        scratch.Write(blocks + "/notes.txt", "not a block");
        scratch.Write(blocks + "/.heightconv-12345.tmp", "a temporary file");
        const CliRun run =
            RunIn(scratch, "mosaic",
                  {blocks, "back.raw", "--name", pattern, "--layout", "rows", "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(scratch.Read("back.raw") == map);
    }
}

TEST(MosaicTest, NotesTheHeaderTilesNeedsToMakeTheBlocksAgain) {
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, Sample64));
    std::vector<std::string> tiles = With(kRawMap, {"--first-byte", "7"});
    tiles.insert(tiles.begin() + 1, "blocks");
    ASSERT_EQ(RunIn(scratch, "tiles", tiles).exitCode, 0);
    const CliRun run = RunIn(scratch, "mosaic", {"blocks", "map.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(
        run.err.starts_with("heightconv-cli: To convert back, add --first-byte 7 "
                            "--second-byte 23\n6 blocks (2.4 MB) in "))
        << run.err;

    // One block from another run, with the usual header.
    tiles = kRawMap;
    tiles.insert(tiles.begin() + 1, "usual");
    ASSERT_EQ(RunIn(scratch, "tiles", tiles).exitCode, 0);
    // Removed first: MinGW's copy_file does not overwrite.
    fs::remove(scratch.Path("blocks/1_1.conv"));
    fs::copy_file(scratch.Path("usual/1_1.conv"), scratch.Path("blocks/1_1.conv"));
    const CliRun mixed = RunIn(scratch, "mosaic", {"blocks", "map.png"});
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_TRUE(mixed.err.starts_with(
        "heightconv-cli: To convert back, add --first-byte 7 --second-byte 23\n"
        "heightconv-cli: The header of block (1, 1) differs from that of block (0, 0): no one "
        "--first-byte and --second-byte give every block back\n"))
        << mixed.err;
}

TEST(MosaicTest, ShowsProgressOnATerminal) {
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, Sample64));
    std::vector<std::string> tiles = kRawMap;
    tiles.insert(tiles.begin() + 1, "blocks");
    ASSERT_EQ(RunIn(scratch, "tiles", tiles).exitCode, 0);
    CliRunSetup setup;
    // Standard error must be a terminal for the progress line to be expected; the other runs here
    // expect their summary without one before it.
    setup.stderrOnTerminal = true;
    setup.environment = {{"TERM", "xterm"}};
    const CliRun run = RunCli({"mosaic", "blocks", "map.png"}, scratch.Folder(), setup);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The carriage return takes the cursor back to the start of the line, so each count overwrites
    // the one before. The text is searched for anywhere, because earlier counts may come first.
    EXPECT_NE(run.err.find("\r6/6 blocks"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("6 blocks (2.4 MB) in"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
