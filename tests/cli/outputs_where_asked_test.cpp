#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "core/temporary_file.h"
#include "tests/support/scratch.h"
#include "tiles_support.h"

// Outputs go only where they are asked for: nothing planted in a shared OUTDIR (a link, a FIFO)
// makes tiles write elsewhere or wait, mosaic never replaces one of its own blocks, and the
// temporary files of killed runs are cleaned up by the next.
namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

constexpr char kKept[] = "someone's own file";
constexpr char kManifest[] = "heightconv-blocks.json";

// A 512 x 512 raw map in rows: blocks (0, 0) to (1, 1).
class PlantedOutdirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("map.r16", RawMap(512, 512, true));
        fs::create_directory(scratch_.Path("out"));
        scratch_.Write("important.txt", kKept);
    }
    CliRun Tile(std::vector<std::string> options) {
        std::vector<std::string> arguments{"map.r16",  "out",  "--size", "512x512",
                                           "--layout", "rows", "--quiet"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunTiles(scratch_, arguments);
    }
    std::string Block(int bx, int by) {
        return Converted(scratch_, "block.raw", RawBlock(bx, by, 512, 512, true),
                         {"--layout", "rows"});
    }

    Scratch scratch_;
};

TEST_F(PlantedOutdirTest, ABlockFileThatIsALinkOrAFifoIsReplacedNeverWrittenThrough) {
    if (!testing::MakeSymbolicLink("../important.txt", scratch_.Path("out/0_0.conv")))
        GTEST_SKIP() << testing::kNoLinksHere;
    ASSERT_TRUE(testing::MakeSymbolicLink("../missing.txt", scratch_.Path("out/1_0.conv")));
    if (testing::HasFifos()) {
        ASSERT_TRUE(testing::MakeFifo(scratch_.Path("out/0_1.conv")));
    }
    // The manifest tiles writes beside the blocks is one of OUTDIR's files too.
    ASSERT_TRUE(testing::MakeSymbolicLink("../important.txt",
                                          scratch_.Path(std::string("out/") + kManifest)));
    const CliRun run = Tile({"--jobs", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(scratch_.Read("important.txt"), kKept);
    EXPECT_FALSE(scratch_.Exists("missing.txt"));
    for (const auto& [bx, by] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const std::string name = "out/" + BlockFileName(bx, by);
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch_.Path(name))));
        EXPECT_TRUE(scratch_.Read(name) == Block(bx, by));
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch_.Path("out/") + kManifest)));
    EXPECT_EQ(
        testing::NamesIn(scratch_.Path("out")),
        (std::vector<std::string>{"0_0.conv", "0_1.conv", "1_0.conv", "1_1.conv", kManifest}));
}

TEST_F(PlantedOutdirTest, AFolderOfTheNamesThatIsALinkIsRefusedAndNothingGoesThroughIt) {
    fs::create_directory(scratch_.Path("elsewhere"));
    if (!testing::MakeSymbolicLink("../elsewhere", scratch_.Path("out/0")))
        GTEST_SKIP() << testing::kNoLinksHere;
    const CliRun run = Tile({"--name", "{y}/{x}.conv", "--jobs", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "heightconv-cli: block (0, 0): out/0/0.conv: One of its folders inside the output "
              "folder is a link, which no file is written through\n");
    EXPECT_TRUE(testing::NamesIn(scratch_.Path("elsewhere")).empty());
    EXPECT_TRUE(testing::IsSymbolicLink(scratch_.Path("out/0")));
}

TEST_F(PlantedOutdirTest, FoldersOfTheNamesAreMadeInsideAndOutdirItselfMayBeALink) {
    // OUTDIR is the user's own name for it: a link there is followed, as for any name given.
    fs::create_directory(scratch_.Path("real"));
    if (!testing::MakeSymbolicLink("real", scratch_.Path("outlink")))
        GTEST_SKIP() << testing::kNoLinksHere;
    const CliRun run = RunTiles(scratch_, {"map.r16", "outlink", "--size", "512x512", "--layout",
                                           "rows", "--quiet", "--name", "{y}/{x}.conv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::NamesIn(scratch_.Path("real")),
              (std::vector<std::string>{"0", "1", kManifest}));
    EXPECT_TRUE(scratch_.Read("real/1/0.conv") == Block(0, 1));
}

TEST(ConvertOutputTest, AnOutputTheUserNamesThroughALinkIsStillWrittenThroughIt) {
    Scratch scratch;
    scratch.Write("map.raw", RawBlock(0, 0, 256, 256, false));
    scratch.Write("target.conv", "old");
    if (!testing::MakeSymbolicLink("target.conv", scratch.Path("link.conv")))
        GTEST_SKIP() << testing::kNoLinksHere;
    const CliRun run = RunCli({"convert", "map.raw", "link.conv"}, scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(testing::IsSymbolicLink(scratch.Path("link.conv")));
    EXPECT_EQ(scratch.Read("target.conv").size(), 393234u);
}

TEST(MosaicOverItsBlocksTest, AnOutputThatIsOneOfItsBlocksIsRefusedAlsoThroughALink) {
    Scratch scratch;
    scratch.Write("map.r16", RawMap(512, 256, true));
    const std::vector<std::string> tile{"tiles",    "map.r16", "blocks",  "--size", "512x256",
                                        "--layout", "rows",    "--quiet", "--name", "{x}_{y}.r16"};
    ASSERT_EQ(RunCli(tile, scratch.Folder()).exitCode, 0);
    const std::string block = scratch.Read("blocks/1_0.r16");
    const bool link = testing::MakeSymbolicLink("blocks/1_0.r16", scratch.Path("link.r16"));
    fs::create_hard_link(scratch.Path("blocks/1_0.r16"), scratch.Path("hard.r16"));
    std::vector<std::string> outputs{"blocks/1_0.r16", "link.r16", "hard.r16"};
    if (!link)
        outputs.erase(outputs.begin() + 1);  // the second name is the hard link alone
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const CliRun run = RunCli(
            {"mosaic", "blocks", output, "--name", "{x}_{y}.r16", "--layout", "rows", "--quiet"},
            scratch.Folder());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "heightconv-cli: " + output +
                               ": This is the block file \"blocks/1_0.r16\", one of those the "
                               "output is made of, which it would replace: choose another name\n");
        EXPECT_TRUE(scratch.Read("blocks/1_0.r16") == block);
    }
    EXPECT_EQ(testing::NamesIn(scratch.Path("blocks")),
              (std::vector<std::string>{"0_0.r16", "1_0.r16", kManifest}));
}

std::string TemporaryName(const std::string& host, std::uint64_t pid, int number) {
    return std::string(kTemporaryNameStart) + host + "-" + std::to_string(pid) + "-" +
           std::to_string(number) + kTemporaryNameEnd;
}

TEST(DeadTemporariesTest, ARunRemovesInTheFoldersItWritesThoseOfDeadProcessesOfThisHostOnly) {
    Scratch scratch;
    scratch.Write("map.r16", RawMap(256, 512, true));
    const std::string host = HostNameForTemporaries();
    // A process id that no running process has: a child's that has ended.
    const std::uint64_t dead = testing::EndedProcessId();
    ASSERT_NE(dead, 0u);
    const std::string left = TemporaryName(host, dead, 1);
    // The test process runs; another host's processes cannot be told apart from here; a name of
    // an earlier form tells no process at all.
    const std::vector<std::string> kept{
        ".heightconv-123456.tmp", TemporaryName(host, testing::ThisProcessId(), 2),
        TemporaryName("another-host", dead, 3), TemporaryName(host, dead, 4) + ".part"};
    for (const std::string folder : {"out", "out/1", "elsewhere"}) {
        fs::create_directories(scratch.Path(folder));
        scratch.Write(folder + "/" + left, "partial");
        for (const std::string& name : kept)
            scratch.Write(folder + "/" + name, "partial");
    }
    const CliRun run = RunCli({"tiles", "map.r16", "out", "--size", "256x512", "--layout", "rows",
                               "--quiet", "--name", "{y}/{x}.conv"},
                              scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [folder, made] :
         {std::pair<std::string, std::string>{"out", "0"}, {"out/1", "0.conv"}}) {
        SCOPED_TRACE(folder);
        std::vector<std::string> expected = kept;
        expected.push_back(made);
        if (folder == "out") {
            expected.push_back("1");
            expected.push_back(kManifest);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testing::NamesIn(scratch.Path(folder)), expected);
    }
    // A folder it does not write keeps everything; convert writes beside its OUTPUT.
    EXPECT_TRUE(scratch.Exists("elsewhere/" + left));
    const CliRun convert =
        RunCli({"convert", "map.r16", "elsewhere/x.conv", "--layout", "rows"}, scratch.Folder());
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_FALSE(scratch.Exists("elsewhere/" + left));
    for (const std::string& name : kept)
        EXPECT_TRUE(scratch.Exists("elsewhere/" + name)) << name;
}

}  // namespace
}  // namespace heightconv::cli_testing
