// What a tiles run leaves in OUTDIR: names that sort and folders, blocks skipped when already
// there, and whole blocks only, however and whenever the run is interrupted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/conversion_file.h"
#include "tests/support/scratch.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// Every file under `folder` by its path relative to it; folders themselves are left out.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory() && entry.path().filename() != kManifestName) {
            files[fs::relative(entry.path(), folder).generic_string()] =
                testing::ReadWholeFile(entry.path().string());
        }
    }
    return files;
}

const std::vector<std::string> kMap{"map.raw", "--size", "768x512", "--layout", "rows", "--quiet"};

std::vector<std::string> TilesInto(const std::string& folder, std::vector<std::string> extra) {
    std::vector<std::string> arguments{kMap[0], folder};
    arguments.insert(arguments.end(), kMap.begin() + 1, kMap.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

class TilesOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("map.raw", RawMap(kMapWidth, kMapHeight, true));
        const CliRun run = RunTiles(scratch_, TilesInto("plain", {}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        plain_ = FilesIn(scratch_.Path("plain"));
        ASSERT_EQ(plain_.size(), 6u);
    }

    Scratch scratch_;
    std::map<std::string, std::string> plain_;  // "{x}_{y}.conv" -> bytes
};

TEST_F(TilesOutputTest, PaddedNamesAndFoldersHoldTheSameBlocks) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"{x:03}_{y:03}.conv",
         {"000_000.conv", "000_001.conv", "001_000.conv", "001_001.conv", "002_000.conv",
          "002_001.conv"}},
        {"{y}/{x}.conv", {"0/0.conv", "0/1.conv", "0/2.conv", "1/0.conv", "1/1.conv", "1/2.conv"}},
        {"row-{y:02}/col-{x:02}/block.conv",
         {"row-00/col-00/block.conv", "row-00/col-01/block.conv", "row-00/col-02/block.conv",
          "row-01/col-00/block.conv", "row-01/col-01/block.conv", "row-01/col-02/block.conv"}},
    };
    int run_index = 0;
    for (const auto& [pattern, names] : cases) {
        SCOPED_TRACE(pattern);
        const std::string folder = "named" + std::to_string(run_index++);
        const CliRun run =
            RunTiles(scratch_, TilesInto(folder, {"--name", pattern, "--jobs", "2"}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto files = FilesUnder(scratch_.Path(folder));
        ASSERT_EQ(NamesOf(files), names);
        // Names list columns then rows for "{x}_{y}", rows then columns for "{y}/{x}".
        for (int bx = 0; bx < 3; ++bx) {
            for (int by = 0; by < 2; ++by) {
                const std::string& expected = plain_.at(BlockFileName(bx, by));
                const bool found = std::any_of(files.begin(), files.end(), [&](const auto& file) {
                    return file.second == expected;
                });
                EXPECT_TRUE(found) << "block " << bx << ", " << by;
            }
        }
        EXPECT_TRUE(files.at(names[2]) ==
                    plain_.at(pattern[1] == 'x' ? BlockFileName(1, 0) : BlockFileName(2, 0)));
    }
}

// A file counts as done only when it is a block this run could have written: 393,234 bytes
// with this run's header. Any other is made again, and the summary says how many were.
TEST_F(TilesOutputTest, SkipExistingLeavesWholeBlocksOfThisRunAndMakesTheRestAgain) {
    // Another map's blocks, with this run's header and with another one.
    scratch_.Write("other.raw", RawMap(kMapWidth, kMapHeight, false));
    const std::vector<std::string> other{"other.raw", "",     "--size", "768x512",
                                         "--layout",  "rows", "--quiet"};
    auto usual = other;
    usual[1] = "usual";
    ASSERT_EQ(RunTiles(scratch_, usual).exitCode, 0);
    auto headed = other;
    headed[1] = "headed";
    headed.insert(headed.end(), {"--first-byte", "7"});
    ASSERT_EQ(RunTiles(scratch_, headed).exitCode, 0);
    const std::string kept = scratch_.Read("usual/1_0.conv");
    ASSERT_FALSE(kept == plain_.at("1_0.conv"));

    fs::create_directories(scratch_.Path("resumed"));
    const std::pair<const char*, std::string> there[] = {
        {"1_0.conv", kept},         // done: kept as it is
        {"0_0.conv", "garbage\n"},  // what `echo garbage >` leaves
        {"2_0.conv", plain_.at("2_0.conv").substr(0, kConversionFileSize - 1)},  // cut short
        {"0_1.conv", plain_.at("0_1.conv") + "x"},       // one byte too long
        {"1_1.conv", scratch_.Read("headed/1_1.conv")},  // another header
    };
    for (const auto& [name, bytes] : there)
        scratch_.Write("resumed/" + std::string(name), bytes);
    const CliRun run = RunCli(
        {"tiles", "map.raw", "resumed", "--size", "768x512", "--layout", "rows", "--skip-existing"},
        scratch_.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with("5 blocks (2.0 MB) in ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(
        ", 1 already there, 4 remade (their files were not blocks of this run)\n"))
        << run.err;
    const auto files = FilesIn(scratch_.Path("resumed"));
    EXPECT_EQ(files.size(), 6u);
    EXPECT_TRUE(files.at("1_0.conv") == kept);
    for (const char* made : {"0_0.conv", "2_0.conv", "0_1.conv", "1_1.conv", "2_1.conv"})
        EXPECT_TRUE(files.at(made) == plain_.at(made)) << made;

    // Once whole, every block is left; without the flag every block is made again.
    const CliRun again = RunCli(
        {"tiles", "map.raw", "resumed", "--size", "768x512", "--layout", "rows", "--skip-existing"},
        scratch_.Folder());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(again.err.starts_with("0 blocks (0.0 MB) in ")) << again.err;
    EXPECT_TRUE(again.err.ends_with(", 6 already there\n")) << again.err;
    ASSERT_EQ(RunTiles(scratch_, TilesInto("resumed", {})).exitCode, 0);
    EXPECT_TRUE(FilesIn(scratch_.Path("resumed")) == plain_);
}

TEST_F(TilesOutputTest, AFailureNamesTheBlocksFileInsideItsFolder) {
    fs::create_directories(scratch_.Path("blocked/1/2.conv"));
    const CliRun run =
        RunTiles(scratch_, TilesInto("blocked", {"--name", "{y}/{x}.conv", "--jobs", "1"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "heightconv-cli: block (2, 1): blocked/1/2.conv: File access denied\n");
}

// Of two failing blocks, the one named is the first in the map's order of bands (rows of blocks
// from the top, or columns from the left for a map in columns), whatever --jobs: here the other
// is the first block of its band, and fails sooner.
TEST_F(TilesOutputTest, OfFailingBlocksTheFirstInTheMapsOrderIsNamed) {
    fs::create_directories(scratch_.Path("blocked/2_0.conv"));
    fs::create_directories(scratch_.Path("blocked/0_1.conv"));
    const std::pair<const char*, const char*> cases[] = {
        {"rows", "block (2, 0): blocked/2_0.conv"},
        {"columns", "block (0, 1): blocked/0_1.conv"},
    };
    for (const auto& [layout, named] : cases) {
        for (const char* jobs : {"1", "2", "8"}) {
            for (int r = 0; r < 3; ++r) {
                const CliRun run = RunTiles(scratch_, {"map.raw", "blocked", "--size", "768x512",
                                                       "--layout", layout, "--jobs", jobs});
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_EQ(run.err,
                          "heightconv-cli: " + std::string(named) + ": File access denied\n")
                    << "--layout " << layout << " --jobs " << jobs;
            }
        }
    }
}

// SIGTERM, SIGINT and SIGHUP (on Windows Ctrl+Break, Ctrl+C and the console closing) at many
// moments of a run, from before the first file to after the last: the folder holds whole blocks,
// each the block of a full run, and nothing else. The moments are spread over the time a run takes
// here, with a fixed seed. More jobs than cores keep writers running while the handler does its
// work, which is when a temporary file could slip past it (a handler that did not wait for them
// left one in about 1 run in 11).
TEST(TilesSignalTest, AnInterruptedRunLeavesOnlyWholeBlocks) {
    Scratch scratch;
    constexpr int kSide = 2048;  // 64 blocks
    scratch.Write("map.raw", RawMap(kSide, kSide, true));
    const std::vector<std::string> tiles{"tiles",    "map.raw", "",       "--size", "2048x2048",
                                         "--layout", "rows",    "--jobs", "8",      "--quiet"};
    auto arguments = tiles;
    arguments[2] = "full";
    // The quickest of three runs: a busy machine makes some runs slower, never quicker, and
    // moments spread over a slow run would mostly fall after the end of the others.
    auto run_time = std::chrono::steady_clock::duration::max();
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(RunCli(arguments, scratch.Folder()).exitCode, 0);
        run_time = std::min(run_time, std::chrono::steady_clock::now() - start);
    }
    const auto full = FilesIn(scratch.Path("full"));
    ASSERT_EQ(full.size(), 64u);

    constexpr int kRuns = 64;
    std::mt19937 random(20261215);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(run_time * 5 / 4);
    std::uniform_int_distribution<long> moment(0, longest.count());
    int interrupted = 0;
    int with_some_blocks = 0;
    for (int r = 0; r < kRuns; ++r) {
        const std::string folder = "run" + std::to_string(r);
        arguments[2] = folder;
        CliRunSetup setup;
        setup.signalNumber = Interruptions()[r % Interruptions().size()];
        setup.signalAfter = std::chrono::microseconds(moment(random));
        const CliRun run = RunCli(arguments, scratch.Folder(), setup);
        SCOPED_TRACE("run " + std::to_string(r) + ", signal " + std::to_string(setup.signalNumber) +
                     " after " + std::to_string(setup.signalAfter->count()) + " µs");
        ASSERT_FALSE(run.timedOut);
        if (run.endedBySignal != 0) {
            EXPECT_EQ(run.endedBySignal, setup.signalNumber);
            ++interrupted;
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
        if (!fs::exists(scratch.Path(folder)))
            continue;
        const auto left = FilesIn(scratch.Path(folder));
        with_some_blocks += !left.empty() && left.size() < full.size() ? 1 : 0;
        for (const auto& [name, bytes] : left) {
            ASSERT_EQ(full.count(name), 1u) << "not a block: " << name;
            EXPECT_TRUE(bytes == full.at(name)) << "not whole: " << name << ", " << bytes.size();
        }
        fs::remove_all(scratch.Path(folder));
    }
    // The moments must have hit runs in flight, some of them midway.
    EXPECT_GE(interrupted, kRuns / 8);
    EXPECT_GT(with_some_blocks, 0);
    RecordProperty("interrupted", interrupted);
    RecordProperty("midway", with_some_blocks);
}

}  // namespace
}  // namespace heightconv::cli_testing
