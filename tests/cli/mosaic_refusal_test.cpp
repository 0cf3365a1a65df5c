// What mosaic refuses, and what it leaves when it fails or is interrupted: nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gdal_raster.h"
#include "mosaic_support.h"
#include "tests/support/scratch.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// The blocks of a 768 x 512 map of Sample64, made with the default settings.
void MakeBlocks(const Scratch& scratch) {
    // Both sides are multiples of 256, so this gives three columns and two rows of whole blocks,
    // (0, 0) to (2, 1).
    scratch.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, Sample64));
    const CliRun run =
        RunIn(scratch, "tiles",
              {"map.raw", "blocks", "--size", "768x512", "--layout", "rows", "--quiet"});
    // A fatal assertion leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// Sets the word at `offset` of a file to `word`.
void PatchWord(const Scratch& scratch, const std::string& name, std::size_t offset,
               std::uint16_t word) {
    // The file is read whole, changed in memory and written back, so its length stays the same;
    // offset + 1 must lie within it. The callers count 18 header bytes and then 6 bytes a cell, so
    // 18 + 6 * 3 is the first word of cell (3, 0) and 18 + 4 the third word of cell (0, 0).
    std::string bytes = scratch.Read(name);
    // The low byte goes first: 0xE261, which is -7583 as a signed word, is stored as 61 E2. That
    // is one more than the -7584 which the upper height -7552 requires.
    bytes[offset] = static_cast<char>(word & 0xFF);
    bytes[offset + 1] = static_cast<char>(word >> 8);
    scratch.Write(name, bytes);
}

// One way to make mosaic refuse a block: either the files are spoiled, or they stay whole and the
// options do not suit them.
struct RefusedBlockCase {
    const char* name;
    std::function<void(const Scratch&)> spoil;  // what is done to the blocks first
    std::vector<std::string> options;           // after "mosaic blocks map.png"
    std::string message;
};

// GoogleTest finds this overload through the namespace of the type and shows the name of the case;
// without it a failure would print the bytes of the struct.
void PrintTo(const RefusedBlockCase& c, std::ostream* os) {
    *os << c.name;
}

// Block (0, 1)'s cell (0, 0) has sample 5,120, so upper height -8192 + 8 x 80 = -7552.
const RefusedBlockCase kRefusedBlocks[] = {
    {"a base that does not give the heights",
     [](const Scratch&) {},
     {"--raw-base", "-8191"},
     "block (0, 0): blocks/0_0.conv: Cell (0, 0) has upper height -8192, which raw base -8191 "
     "cannot give (base + 8 × q with q in 0..1024); raw base -8192 would"},
    {"the picture rule on blocks of the raw rule",
     [](const Scratch&) {},
     {"--rule", "picture"},
     "block (0, 0): blocks/0_0.conv: Cell (0, 0) has upper height -8192, which height modifier "
     "18 cannot give ((level - 256) × modifier with a whole level 0..255); no height modifier "
     "gives every height of these blocks"},
    {"a file that is not a conversion file",
     [](const Scratch& s) { s.Write("blocks/1_1.conv", "not a block"); },
     {},
     "block (1, 1): blocks/1_1.conv: Not a conversion file: it holds 11 bytes instead of 393234"},
    {"a file one byte too long",
     [](const Scratch& s) { s.Write("blocks/1_0.conv", s.Read("blocks/1_0.conv") + "x"); },
     {},
     "block (1, 0): blocks/1_0.conv: Not a conversion file: it holds 393235 bytes instead of "
     "393234"},
    {"a record that does not start with 0",
     [](const Scratch& s) { PatchWord(s, "blocks/2_0.conv", 18 + 6 * 3, 7); },
     {},
     "block (2, 0): blocks/2_0.conv: Not a conversion file: the record of cell (3, 0) starts "
     "with 7 instead of 0"},
    {"a lower height that is not the upper less 32",
     [](const Scratch& s) { PatchWord(s, "blocks/0_1.conv", 18 + 4, 0xE261); },
     {},
     "block (0, 1): blocks/0_1.conv: Cell (0, 0) has lower height -7583, not its upper height "
     "less 32, which no conversion makes"},
    {"a header that no conversion writes",
     [](const Scratch& s) { PatchWord(s, "blocks/1_0.conv", 2 * 4, 1); },
     {},
     "block (1, 0): blocks/1_0.conv: The header's words 1..8 are not those a conversion writes"},
    {"a FIFO in the place of a block",
     [](const Scratch& s) {
         fs::remove(s.Path("blocks/2_1.conv"));
         if (!testing::MakeFifo(s.Path("blocks/2_1.conv")))
             GTEST_SKIP() << testing::kNoFifoHere;
     },
     {},
     "block (2, 1): blocks/2_1.conv: Not a regular file"},
};

class RefusedBlockTest : public ::testing::TestWithParam<RefusedBlockCase> {};

TEST_P(RefusedBlockTest, FailsNamingTheBlockAndLeavesNothing) {
    const RefusedBlockCase& c = GetParam();
    Scratch scratch;
    ASSERT_NO_FATAL_FAILURE(MakeBlocks(scratch));
    ASSERT_NO_FATAL_FAILURE(c.spoil(scratch));
    if (IsSkipped())
        return;
    std::vector<std::string> arguments{"blocks", "map.png", "--jobs", "1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunIn(scratch, "mosaic", arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n");
    EXPECT_FALSE(scratch.Exists("map.png"));
    EXPECT_EQ(TemporaryNames(scratch.Folder()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Blocks, RefusedBlockTest, ::testing::ValuesIn(kRefusedBlocks));

// A 2048 x 2048 map, 64 blocks, each of which the setting given refuses: the refusal names the
// first of them in map order, and a setting that gives back every block, not only that one.
struct EveryBlockCase {
    const char* name;
    std::function<void(const Scratch&)> make;  // the folder "blocks"
    std::vector<std::string> options;          // after "mosaic blocks map.png"
    std::string message;
};

void PrintTo(const EveryBlockCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kEveryBlockSide = 2048;

// Quotients 1..1000 everywhere but one cell of block (5, 3), which is 0: block (0, 0) alone
// would fit raw base -8184, the whole map only -8192.
std::uint16_t FromQuotientOne(int x, int y) {
    if (x == 1300 && y == 800)
        return 0;
    return static_cast<std::uint16_t>(64 * (1 + (x * 7 + y * 13) % 1000));
}

void TileSamples(const Scratch& s, const std::string& folder, const std::string& base) {
    if (!s.Exists("map.raw"))
        s.Write("map.raw", RawMapOf(kEveryBlockSide, kEveryBlockSide, true, FromQuotientOne));
    const CliRun run = RunIn(s, "tiles",
                             {"map.raw", folder, "--size", "2048x2048", "--layout", "rows",
                              "--raw-base", base, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

const EveryBlockCase kEveryBlock[] = {
    {"a raw base",
     [](const Scratch& s) { TileSamples(s, "blocks", "-8192"); },
     {"--raw-base", "-8191"},
     "block (0, 0): blocks/0_0.conv: Cell (0, 0) has upper height -8184, which raw base -8191 "
     "cannot give (base + 8 × q with q in 0..1024); raw base -8192 would"},
    {"blocks that no one raw base gives",
     [](const Scratch& s) {
         TileSamples(s, "blocks", "-8192");
         TileSamples(s, "other", "0");
         // Removed first: MinGW's copy_file does not overwrite.
         fs::remove(s.Path("blocks/2_0.conv"));
         fs::copy_file(s.Path("other/2_0.conv"), s.Path("blocks/2_0.conv"));
     },
     {"--raw-base", "-8191"},
     "block (0, 0): blocks/0_0.conv: Cell (0, 0) has upper height -8184, which raw base -8191 "
     "cannot give (base + 8 × q with q in 0..1024); no raw base gives every height of these "
     "blocks"},
    // Levels 128..255 in block (0, 0), which modifier 10 would give alone; 0..255 elsewhere.
    {"a height modifier",
     [](const Scratch& s) {
         const testing::TestPicture map =
             testing::GreyPicture(kEveryBlockSide, kEveryBlockSide, [](int x, int y) {
                 return x < 256 && y < 256 ? static_cast<std::uint8_t>(128 + (x * 7 + y * 13) % 128)
                                           : MixedLevel(x, y);
             });
         s.Write("levels.png", PictureBytes(map, "PNG"));
         const CliRun run =
             RunIn(s, "tiles", {"levels.png", "blocks", "--modifier", "20", "--quiet"});
         ASSERT_EQ(run.exitCode, 0) << run.err;
     },
     {"--rule", "picture", "--modifier", "21"},
     "block (0, 0): blocks/0_0.conv: Cell (0, 0) has upper height -2560, which height modifier "
     "21 cannot give ((level - 256) × modifier with a whole level 0..255); height modifier 20 "
     "would"},
};

class EveryBlockTest : public ::testing::TestWithParam<EveryBlockCase> {};

// Whichever worker fails first, with any number of them, the message is the same.
TEST_P(EveryBlockTest, TheRefusalIsTheSameWhateverTheJobs) {
    const EveryBlockCase& c = GetParam();
    Scratch scratch;
    ASSERT_NO_FATAL_FAILURE(c.make(scratch));
    for (const char* jobs : {"1", "2", "8", "64"}) {
        for (int r = 0; r < 3; ++r) {
            std::vector<std::string> arguments{"blocks", "map.png", "--jobs", jobs};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            const CliRun run = RunIn(scratch, "mosaic", arguments);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n") << "--jobs " << jobs;
        }
    }
    EXPECT_FALSE(scratch.Exists("map.png"));
}

INSTANTIATE_TEST_SUITE_P(Maps, EveryBlockTest, ::testing::ValuesIn(kEveryBlock));

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;  // after "mosaic blocks"
    // 2 for options that are wrong or do not go together, 1 for an output whose extension cannot
    // be written.
    int exitCode;
    std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

const UsageCase kUsage[] = {
    {"a raw output without a layout",
     {"map.raw"},
     2,
     "A raw OUTPUT needs --layout rows|columns: the file says nothing of its order"},
    {"a layout for a picture",
     {"map.png", "--layout", "rows"},
     2,
     "Option '--layout' is for raw files only: a picture has its own order"},
    {"a modifier for the raw rule",
     {"map.png", "--modifier", "20"},
     2,
     "Option '--modifier' is for --rule picture; the raw rule takes --raw-base"},
    {"a raw base for the picture rule",
     {"map.png", "--rule", "picture", "--raw-base", "0"},
     2,
     "Option '--raw-base' is for the raw rule; --rule picture takes --modifier"},
    {"an unknown rule",
     {"map.png", "--rule", "grey"},
     2,
     "Option '--rule' takes raw or picture, not 'grey'"},
    {"a fill beyond a sample",
     {"map.png", "--fill", "65536"},
     2,
     "Option '--fill' takes a whole number from 0 to 65535, not '65536'"},
    {"a fill beyond a level",
     {"map.png", "--rule", "picture", "--fill", "256"},
     2,
     "Option '--fill' takes a whole number from 0 to 255, not '256'"},
    {"a size without a height",
     {"map.png", "--size", "512"},
     2,
     "Option '--size' takes WIDTHxHEIGHT"},
    {"a bitmap of samples",
     {"map.bmp"},
     1,
     "map.bmp: Cannot write the extension .bmp: use .png, .tif, .tiff, .raw, .r16 or .bin (.bmp "
     "with --rule picture)"},
    {"a raw file of levels",
     {"map.r16", "--rule", "picture", "--layout", "rows"},
     1,
     "map.r16: Cannot write the extension .r16: use .png, .bmp, .tif or .tiff (.raw with --rule "
     "raw)"},
    {"an unknown output", {"map.jpg"}, 1, "map.jpg: Cannot write the extension .jpg: use .png"},
    {"standard output without a format",
     {"-"},
     2,
     "Standard output has no name that tells its kind: give --format png|tif|raw|bmp"},
    {"an unknown format",
     {"-", "--format", "jpg"},
     2,
     "Option '--format' takes png, tif, raw or bmp, not 'jpg'"},
    {"a GeoTIFF to standard output",
     {"-", "--format", "tif"},
     2,
     "Option '--format' tif cannot go to standard output, which is written front to back: "
     "give a file, or --format png, or raw with --layout rows"},
    {"raw columns to standard output",
     {"-", "--format", "raw", "--layout", "columns"},
     2,
     "Option '--format' raw with --layout columns cannot go to standard output"},
    {"a bitmap to standard output",
     {"-", "--format", "bmp", "--rule", "picture"},
     2,
     "Option '--format' bmp cannot go to standard output"},
    {"a format that names a bitmap of samples",
     {"map.out", "--format", "bmp"},
     2,
     "Option '--format' bmp is for --rule picture: the raw rule writes samples"},
    {"a format that names a raw file of levels",
     {"map.out", "--format", "raw", "--rule", "picture", "--layout", "rows"},
     2,
     "Option '--format' raw is for the raw rule: --rule picture writes levels"},
    {"a layout for a GeoTIFF",
     {"map.tif", "--layout", "rows"},
     2,
     "Option '--layout' is for raw files only: a raster has its own order"},
    {"names that run together",
     {"map.png", "--name", "{x:01}{y}.conv", "--size", "3328x512"},
     2,
     "Option '--name' would give two blocks one name"},
};

class MosaicUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(MosaicUsageTest, SaysWhatIsWrongAndWritesNothing) {
    const UsageCase& c = GetParam();
    Scratch scratch;
    fs::create_directories(scratch.Path("blocks"));
    // The names fit block patterns but the contents are no blocks. Reading one would bring up a
    // complaint about that file first, so the expected messages also show that the command line is
    // checked before the blocks are read.
    for (const char* name : {"0_0.conv", "1_0.conv", "12_0.conv", "0_1.conv", "00.conv"})
        scratch.Write(std::string("blocks/") + name, "not read");
    std::vector<std::string> arguments{"blocks"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliRun run = RunIn(scratch, "mosaic", arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Only the start is compared, because the messages in the table may stop before the end of the
    // text, as the one for .jpg does after its first extension.
    EXPECT_TRUE(run.err.starts_with("heightconv-cli: " + c.message)) << run.err;
    // The folder made above must be the only entry, which rules out an output under whatever name
    // the case gave it as well as a temporary file beside it.
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"blocks"});
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MosaicUsageTest, ::testing::ValuesIn(kUsage));

TEST(MosaicFolderTest, AFolderWithoutBlocksOrNoFolderIsNamed) {
    Scratch scratch;
    fs::create_directories(scratch.Path("empty"));
    // The extension is right but the name holds no block numbers, so a search by extension alone
    // would wrongly accept it.
    scratch.Write("empty/a.conv", "not named as a block");
    scratch.Write("file.conv", "not a folder");
    const std::pair<const char*, std::string> cases[] = {
        {"empty",
         "heightconv-cli: empty: No block file in it: no name fits the pattern \"{x}_{y}.conv\" "
         "(--name gives another)\n"},
        {"missing", "heightconv-cli: missing: File not found\n"},
        {"file.conv", "heightconv-cli: file.conv: Not a folder\n"},
    };
    for (const auto& [folder, message] : cases) {
        const CliRun run = RunIn(scratch, "mosaic", {folder, "map.png"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, message);
    }
    // A name whose number puts its block beyond the largest map.
    fs::create_directories(scratch.Path("far"));
    // Blocks are 256 cells wide, so column 4096 starts at cell 4096 x 256 = 1048576, the first one
    // outside the largest map; column 4095 would be the last inside. The position comes from the
    // name, and the contents are no block at all.
    scratch.Write("far/4096_0.conv", "far away");
    const CliRun far = RunIn(scratch, "mosaic", {"far", "map.png"});
    EXPECT_EQ(far.exitCode, 1);
    EXPECT_EQ(far.err,
              "heightconv-cli: far/4096_0.conv: Its block (4096, 0) lies beyond the largest map, "
              "1048576 × 1048576 cells\n");
    EXPECT_FALSE(scratch.Exists("map.png"));
}

// The file-size limit a byte below the GeoTIFF's size: its rows are written, but GDAL cannot
// finish the file when it closes it. The run fails and leaves nothing, not a cut-off file.
TEST(MosaicWriteFailureTest, AGeoTiffThatGdalCannotFinishFailsAndLeavesNothing) {
    Scratch scratch;
    scratch.Write("map.raw", RawMapOf(kMapWidth, kMapHeight, true, MixedSample));
    ASSERT_EQ(RunIn(scratch, "tiles",
                    {"map.raw", "blocks", "--size", "768x512", "--layout", "rows", "--quiet"})
                  .exitCode,
              0);
    const std::vector<std::string> mosaic{"mosaic", "blocks", "map.tif", "--quiet"};
    ASSERT_EQ(RunCli(mosaic, scratch.Folder()).exitCode, 0);
    const auto whole = static_cast<long long>(fs::file_size(scratch.Path("map.tif")));
    fs::remove(scratch.Path("map.tif"));
    CliRunSetup limited;
    limited.fileSizeLimit = whole - 1;
    const CliRun run = RunCli(mosaic, scratch.Folder(), limited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("heightconv-cli: map.tif: GDAL cannot write the file ("))
        << run.err;
    EXPECT_FALSE(scratch.Exists("map.tif"));
    EXPECT_EQ(TemporaryNames(scratch.Folder()), std::vector<std::string>{});
}

// SIGTERM, SIGINT and SIGHUP (on Windows Ctrl+Break, Ctrl+C and the console closing) at moments
// spread over a run: the output is whole or absent, and
// no temporary file is left, for a file of its own and for one that GDAL writes.
TEST(MosaicSignalTest, AnInterruptedRunLeavesTheOutputWholeOrAbsent) {
    Scratch scratch;
    constexpr int kSide = 2048;  // 64 blocks
    scratch.Write("map.raw", RawMapOf(kSide, kSide, true, Sample64));
    ASSERT_EQ(RunIn(scratch, "tiles",
                    {"map.raw", "blocks", "--size", "2048x2048", "--layout", "rows", "--quiet"})
                  .exitCode,
              0);
    std::vector<std::vector<std::string>> outputs{{"map.r16", "--layout", "columns"}};
    if (GdalIsBuiltIn())
        outputs.push_back({"map.tif"});
    std::mt19937 random(20261216);
    for (const auto& output : outputs) {
        SCOPED_TRACE(output[0]);
        std::vector<std::string> arguments{"mosaic", "blocks"};
        arguments.insert(arguments.end(), output.begin(), output.end());
        arguments.push_back("--quiet");
        auto run_time = std::chrono::steady_clock::duration::max();
        for (int r = 0; r < 3; ++r) {
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(RunCli(arguments, scratch.Folder()).exitCode, 0);
            run_time = std::min(run_time, std::chrono::steady_clock::now() - start);
        }
        const std::string layout = output.size() == 3 ? output[2] : "";
        const auto whole = CellsFrom(kSide, kSide, Sample64);
        ASSERT_TRUE(CellsOf(scratch.Path(output[0]), kSide, kSide, 16, layout) == whole);
        const auto longest =
            std::chrono::duration_cast<std::chrono::microseconds>(run_time * 5 / 4);
        std::uniform_int_distribution<long> moment(0, longest.count());
        int interrupted = 0;
        for (int r = 0; r < 24; ++r) {
            fs::remove(scratch.Path(output[0]));
            CliRunSetup setup;
            setup.signalNumber = Interruptions()[r % Interruptions().size()];
            setup.signalAfter = std::chrono::microseconds(moment(random));
            const CliRun run = RunCli(arguments, scratch.Folder(), setup);
            ASSERT_FALSE(run.timedOut);
            interrupted += run.endedBySignal != 0 ? 1 : 0;
            if (run.endedBySignal == 0) {
                EXPECT_EQ(run.exitCode, 0) << run.err;
            }
            if (scratch.Exists(output[0])) {
                EXPECT_TRUE(CellsOf(scratch.Path(output[0]), kSide, kSide, 16, layout) == whole)
                    << "run " << r;
            }
            EXPECT_EQ(TemporaryNames(scratch.Folder()), std::vector<std::string>{}) << "run " << r;
        }
        EXPECT_GE(interrupted, 3);
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
