#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "core/conversion_file.h"
#include "tiles_support.h"

// The tiles command as a whole process, against convert of each block cut out by hand.
namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// The word given to --layout and the flag that makes RawMap and RawBlock list cells in that order.
// The two must agree, or the map would be written in one order and read in the other.
struct LayoutCase {
    const char* layout;
    bool rows;
};

class RawTilesTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RawTilesTest, EveryBlockIsWhatConvertMakesOfItCutOut) {
    const auto [layout, rows] = GetParam();
    Scratch scratch;
    scratch.Write("map.r16", RawMap(kMapWidth, kMapHeight, rows));
    // Given to both tiles and convert, so that a file from one can equal a file from the other.
    const std::vector<std::string> shared{"--raw-base", "100", "--first-byte", "$7"};
    std::vector<std::string> arguments{"map.r16", "out", "--size", "768x512", "--layout", layout};
    arguments.insert(arguments.end(), shared.begin(), shared.end());
    const CliRun run = RunTiles(scratch, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The summary goes to stderr and leaves stdout empty. What follows "in " is not compared.
    EXPECT_TRUE(run.err.starts_with("6 blocks (2.4 MB) in ")) << run.err;

    const auto files = FilesIn(scratch.Path("out"));
    // Sorted by name and not in block order: 0_1 comes before 1_0 although block (1, 0) has the
    // lower index.
    EXPECT_EQ(NamesOf(files), (std::vector<std::string>{"0_0.conv", "0_1.conv", "1_0.conv",
                                                        "1_1.conv", "2_0.conv", "2_1.conv"}));
    // Convert gets the layout but no --size, since a cut-out block is a 256 x 256 file.
    std::vector<std::string> options{"--layout", layout};
    options.insert(options.end(), shared.begin(), shared.end());
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
            // For block (2, 1), sample k = 300 is cell (512 + 44, 256 + 1) = (556, 257) when
            // listed by rows, and (513, 300) when listed by columns.
            const std::string expected = Converted(
                scratch, "block.raw", RawBlock(bx, by, kMapWidth, kMapHeight, rows), options);
            EXPECT_TRUE(files.at(BlockFileName(bx, by)) == expected)
                << "block " << bx << ", " << by;
        }
    }
}

// A one-block map is the file convert reads: both must agree on what the layout means.
TEST_P(RawTilesTest, AOneBlockMapIsConvertOfTheSameFile) {
    const auto [layout, rows] = GetParam();
    Scratch scratch;
    // Both commands read this very file, so RawBlock has no part in the comparison and cannot hide
    // a wrong reading of the layout.
    scratch.Write("one.raw", RawMap(256, 256, rows));
    const CliRun run =
        RunTiles(scratch, {"one.raw", "out", "--size", "256x256", "--layout", layout, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const CliRun convert =
        RunCli({"convert", "one.raw", "one.conv", "--layout", layout}, scratch.Folder());
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_TRUE(scratch.Read("out/0_0.conv") == scratch.Read("one.conv"));
}

// The layout word ends the test's name, so it has to be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Layouts, RawTilesTest,
                         ::testing::Values(LayoutCase{"rows", true}, LayoutCase{"columns", false}),
                         [](const auto& info) { return std::string(info.param.layout); });

// A 700 x 300 map: 188 and 44 cells past whole blocks.
class EdgeTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so every edge mode starts from its own
    // scratch folder with only the map written.
    void SetUp() override { scratch_.Write("map.raw", RawMap(700, 300, true)); }
    CliRun Run(const std::string& edge) {
        return RunTiles(scratch_, {"map.raw", "out", "--size", "700x300", "--layout", "rows",
                                   "--edge", edge, "--quiet"});
    }
    // RawBlock gives 0 for cells beyond the map, so for a partial block this is the padded result.
    // For a whole block it is the plain one.
    std::string Expected(int bx, int by) {
        return Converted(scratch_, "block.raw", RawBlock(bx, by, 700, 300, true),
                         {"--layout", "rows"});
    }
    Scratch scratch_;
};

TEST_F(EdgeTest, ErrorFailsBeforeWritingAnythingAndSaysByHowMuch) {
    const CliRun run = Run("error");
    // Status 1 and not 2: the command line is well formed, but the map does not fit it.
    EXPECT_EQ(run.exitCode, 1);
    // The numbers follow from the size: 700 - 2 * 256 = 188 and 3 * 256 - 700 = 68 across, 300 -
    // 256 = 44 and 2 * 256 - 300 = 212 down.
    EXPECT_EQ(
        run.err,
        "heightconv-cli: map.raw: The map is 700 × 300, which is not a whole number of 256 × "
        "256 blocks: its width is 188 over 2 whole blocks (68 short of 3) and its height is 44 "
        "over 1 whole block (212 short of 2); --edge crop leaves the partial blocks out, "
        "--edge pad fills them with 0\n");
    EXPECT_FALSE(scratch_.Exists("out"));
}

TEST_F(EdgeTest, CropLeavesThePartialBlocksOut) {
    ASSERT_EQ(Run("crop").exitCode, 0);
    const auto files = FilesIn(scratch_.Path("out"));
    // Only whole blocks count: 700 / 256 gives 2 across and 300 / 256 gives 1 down.
    EXPECT_EQ(NamesOf(files), (std::vector<std::string>{"0_0.conv", "1_0.conv"}));
    EXPECT_TRUE(files.at("1_0.conv") == Expected(1, 0));
}

TEST_F(EdgeTest, PadFillsTheCellsBeyondTheMapWithZero) {
    ASSERT_EQ(Run("pad").exitCode, 0);
    const auto files = FilesIn(scratch_.Path("out"));
    EXPECT_EQ(files.size(), 6u);
    // One block past the right edge, one past the bottom edge and the corner past both.
    for (const auto& [bx, by] : {std::pair{2, 0}, {0, 1}, {2, 1}})
        EXPECT_TRUE(files.at(BlockFileName(bx, by)) == Expected(bx, by)) << bx << ", " << by;
}

TEST(TilesTest, CropOfAMapSmallerThanABlockHasNothingToDo) {
    Scratch scratch;
    // Wide enough for one block but only 100 high, so 1 x 0 blocks are whole. One short side is
    // enough to leave nothing.
    scratch.Write("map.raw", RawMap(300, 100, true));
    const CliRun run = RunTiles(
        scratch, {"map.raw", "out", "--size", "300x100", "--layout", "rows", "--edge", "crop"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "heightconv-cli: map.raw: The map is 300 × 100, which holds no whole 256 × 256 "
              "block\n");
}

TEST(TilesTest, NamePatternNamesEveryFile) {
    Scratch scratch;
    scratch.Write("map.raw", RawMap(kMapWidth, 256, true));
    // The pattern puts y first and uses {x} twice, so each place must be filled: block (2, 0)
    // becomes t0-2.2.bin.
    const CliRun run = RunTiles(scratch, {"map.raw", "out", "--size", "768x256", "--layout", "rows",
                                          "--name", "t{y}-{x}.{x}.bin", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(NamesOf(FilesIn(scratch.Path("out"))),
              (std::vector<std::string>{"t0-0.0.bin", "t0-1.1.bin", "t0-2.2.bin"}));
}

TEST(TilesTest, OneJobAndTwoJobsWriteTheSameFiles) {
    Scratch scratch;
    scratch.Write("map.png", Grey16Map());
    for (const char* jobs : {"1", "2"}) {
        const CliRun run =
            RunTiles(scratch, {"map.png", std::string("out") + jobs, "--jobs", jobs, "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const auto one = FilesIn(scratch.Path("out1"));
    EXPECT_EQ(one.size(), 6u);
    EXPECT_TRUE(one == FilesIn(scratch.Path("out2")));
}

TEST(TilesTest, TheShardsTogetherMakeExactlyTheFullRun) {
    Scratch scratch;
    scratch.Write("map.raw", RawMap(kMapWidth, kMapHeight, false));
    const std::vector<std::string> map{"map.raw",  "--size",  "768x512",
                                       "--layout", "columns", "--quiet"};
    // Puts the folder in second place, after the map, and the options behind it. A failed run is
    // reported but does not end the test.
    const auto run_into = [&](const std::string& folder, std::vector<std::string> extra) {
        std::vector<std::string> arguments{map[0], folder};
        arguments.insert(arguments.end(), map.begin() + 1, map.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const CliRun run = RunTiles(scratch, arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    };
    run_into("full", {});
    // The three runs add to one folder: blocks 0 and 3, then 1 and 4, then 2 and 5. FilesIn lists
    // everything there, so a leftover temporary file would also break the equality below.
    for (const char* shard : {"0/3", "1/3", "2/3"})
        run_into("shared", {"--shard", shard});
    // The shared folder would look the same if every shard wrote all blocks, so one shard is also
    // run into a folder of its own.
    run_into("alone", {"--shard", "1/3"});
    const auto full = FilesIn(scratch.Path("full"));
    EXPECT_EQ(full.size(), 6u);
    EXPECT_TRUE(FilesIn(scratch.Path("shared")) == full);
    // Block indices 1 and 4: (1, 0) and (1, 1).
    EXPECT_EQ(NamesOf(FilesIn(scratch.Path("alone"))),
              (std::vector<std::string>{"1_0.conv", "1_1.conv"}));
}

// A folder where block (2, 0) goes stops the run there: one job writes blocks in order.
TEST(TilesTest, ARunThatFailsMidwayLeavesOnlyWholeFilesAndARerunCompletesIt) {
    Scratch scratch;
    scratch.Write("map.raw", RawMap(kMapWidth, kMapHeight, true));
    // This also creates "out" itself, so the run starts with an output folder that already exists.
    fs::create_directories(scratch.Path("out/2_0.conv"));
    const std::vector<std::string> arguments{"map.raw", "out",    "--size", "768x512", "--layout",
                                             "rows",    "--jobs", "1",      "--quiet"};
    const CliRun failed = RunTiles(scratch, arguments);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "heightconv-cli: block (2, 0): out/2_0.conv: File access denied\n");
    const auto left = FilesIn(scratch.Path("out"));
    // 2_0.conv is the blocking folder itself. The blocks after it were not written, and no
    // temporary file is left.
    EXPECT_EQ(NamesOf(left), (std::vector<std::string>{"0_0.conv", "1_0.conv", "2_0.conv"}));
    EXPECT_EQ(left.at("0_0.conv").size(), kConversionFileSize);
    EXPECT_EQ(left.at("1_0.conv").size(), kConversionFileSize);

    // The rerun uses the same arguments, so it must also cope with the two files that are already
    // there.
    fs::remove(scratch.Path("out/2_0.conv"));
    ASSERT_EQ(RunTiles(scratch, arguments).exitCode, 0);
    const auto files = FilesIn(scratch.Path("out"));
    EXPECT_EQ(files.size(), 6u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(bytes.size(), kConversionFileSize) << name;
}

TEST(TilesTest, AnOutdirThatIsAFileIsNamed) {
    Scratch scratch;
    scratch.Write("map.raw", RawMap(256, 256, true));
    scratch.Write("file", "a file");
    const std::pair<const char*, const char*> cases[] = {
        {"file",
         "heightconv-cli: file: Cannot make the folder: \"file\" is a file; give another "
         "OUTDIR, or move the file away\n"},
        {"file/out",
         "heightconv-cli: file/out: Cannot make the folder: \"file\" is a file; give "
         "another OUTDIR, or move the file away\n"},
    };
    for (const auto& [folder, message] : cases) {
        const CliRun run = RunTiles(
            scratch, {"map.raw", folder, "--size", "256x256", "--layout", "rows", "--quiet"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, message);
    }
    EXPECT_EQ(scratch.Read("file"), "a file");
}

// One command line to refuse. The message is compared as the start of stderr after
// "heightconv-cli: ", so a row may leave out the end of a long text.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;  // after "tiles map.raw out"
    int exitCode;
    std::string message;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as
// RefusalCase. It shows a failing case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// The map written for each row is 768 x 512, 786432 bytes, so rows giving that size and a layout
// are refused for their last option alone. Status 1 marks the one row whose options are well
// formed but do not match the file. The last row has no size either, yet the message must be about
// --quiet.
const RefusalCase kRefusals[] = {
    {"a size that does not match the file",
     {"--size", "768x500", "--layout", "rows"},
     1,
     "map.raw: The file holds 786432 bytes, but --size 768x500 needs 768000 (768 × 500 samples "
     "of 2 bytes)"},
    {"no size", {"--layout", "rows"}, 2, "A raw map needs --size WIDTHxHEIGHT and --layout"},
    {"no layout", {"--size", "768x512"}, 2, "A raw map needs --size WIDTHxHEIGHT and --layout"},
    {"a size without x",
     {"--size", "768", "--layout", "rows"},
     2,
     "Option '--size' takes WIDTHxHEIGHT"},
    {"a zero width",
     {"--size", "0x512", "--layout", "rows"},
     2,
     "Option '--size' takes a whole number from 1 to 1048576, not '0'"},
    {"a bad shard",
     {"--size", "768x512", "--layout", "rows", "--shard", "3/3"},
     2,
     "Option '--shard' takes a whole number from 0 to 2, not '3'"},
    {"no jobs",
     {"--size", "768x512", "--layout", "rows", "--jobs", "0"},
     2,
     "Option '--jobs' takes a whole number from 1 to 256, not '0'"},
    {"a name without {y}",
     {"--size", "768x512", "--layout", "rows", "--name", "{x}.conv"},
     2,
     "Option '--name' needs both {x} and {y}"},
    {"a name that leaves the folder",
     {"--size", "768x512", "--layout", "rows", "--name", "../{x}_{y}.conv"},
     2,
     "Option '--name' names files inside OUTDIR: no empty part, '.' or '..' between slashes, not "
     "'../{x}_{y}.conv'"},
    {"an absolute name",
     {"--size", "768x512", "--layout", "rows", "--name", "/tmp/{x}_{y}.conv"},
     2,
     "Option '--name' names files inside OUTDIR"},
    {"a padding that is no padding",
     {"--size", "768x512", "--layout", "rows", "--name", "{x:3}_{y}.conv"},
     2,
     "Option '--name' pads with zeros as {x:0N} and {y:0N}, N from 1 to 9"},
    {"names that run together",
     {"--size", "768x512", "--layout", "rows", "--name", "{x}{y}.conv"},
     2,
     "Option '--name' would give two blocks one name"},
    {"an unknown edge",
     {"--size", "768x512", "--layout", "rows", "--edge", "wrap"},
     2,
     "Option '--edge' takes error, crop or pad, not 'wrap'"},
    {"a quiet with a value", {"--quiet=yes"}, 2, "Option '--quiet' takes no value"},
};

class TilesRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TilesRefusalTest, SaysWhatIsWrongAndWritesNothing) {
    const RefusalCase& c = GetParam();
    Scratch scratch;
    scratch.Write("map.raw", RawMap(kMapWidth, kMapHeight, true));
    std::vector<std::string> arguments{"map.raw", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliRun run = RunTiles(scratch, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.starts_with("heightconv-cli: " + c.message)) << run.err;
    // Not even an empty output folder may be left behind.
    EXPECT_FALSE(scratch.Exists("out"));
}

// There is no name generator, so the tests are numbered by their place in the table, and a row put
// in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, TilesRefusalTest, ::testing::ValuesIn(kRefusals));

}  // namespace
}  // namespace heightconv::cli_testing
