#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "blocks/block_folder.h"
#include "blocks/heights_to_values.h"
#include "blocks/mosaic_jobs.h"
#include "blocks/preview_canvas.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/little_endian.h"
#include "tests/support/scratch.h"

// The parts of mosaic and preview that need no process: the rules' way back for a line of
// records, the listing of a folder's blocks, and which cell each preview pixel shows.
namespace heightconv::blocks {
namespace {

namespace fs = std::filesystem;

constexpr int kRecordBytes = 6;

// One line of 256 records, each 0, `upper`, `lower`.
std::vector<std::byte> Line(std::uint16_t upper, std::uint16_t lower, std::uint16_t first = 0) {
    std::vector<std::byte> records(256 * kRecordBytes);
    for (int x = 0; x < 256; ++x) {
        std::byte* out = records.data() + x * kRecordBytes;
        out = PutWord(out, first);
        out = PutWord(out, upper);
        PutWord(out, lower);
    }
    return records;
}

std::vector<std::byte> Line(std::int16_t upper) {
    return Line(static_cast<std::uint16_t>(upper), static_cast<std::uint16_t>(upper - 32));
}

struct BackCase {
    std::int16_t upper;
    std::optional<int> back;  // the sample or level, or none
};

TEST(HeightsToValuesTest, TheRawRuleGivesExportsSamples) {
    const HeightsToValues back = HeightsToValues::RawRule(-8192);
    const BackCase cases[] = {
        {-8192, 0},  {-8184, 64}, {-4096, 32768}, {-8, 65472}, {0, 65504},
        {-8191, {}}, {8, {}},     {-8200, {}},    {32767, {}},
    };
    for (const BackCase& c : cases) {
        std::array<std::uint16_t, 256> samples{};
        const bool given = back.SamplesOf(Line(c.upper).data(), samples.data());
        EXPECT_EQ(given, c.back.has_value()) << c.upper;
        if (c.back) {
            EXPECT_EQ(samples[255], *c.back) << c.upper;
        }
    }
    // Heights wrap: base 32760 gives 32760, then -32768 + 8q.
    const HeightsToValues wrapped = HeightsToValues::RawRule(32760);
    std::array<std::uint16_t, 256> samples{};
    EXPECT_TRUE(wrapped.SamplesOf(Line(std::int16_t{-32768}).data(), samples.data()));
    EXPECT_EQ(samples[0], 64);
}

TEST(HeightsToValuesTest, ThePictureRuleGivesWholeLevelsOnly) {
    struct Case {
        std::int32_t modifier;
        BackCase height;
    };
    const Case cases[] = {
        {18, {-4608, 0}},
        {18, {-18, 255}},
        {18, {-2304, 128}},
        {18, {-17, {}}},
        {18, {0, {}}},
        {18, {18, {}}},
        {-1, {1, 255}},
        {-1, {256, 0}},
        // Every level gives 0: the least comes back.
        {0, {0, 0}},
        {0, {-1, {}}},
        // (level - 256) x 256 wraps to level x 256.
        {256, {0, 0}},
        {256, {256, 1}},
        {256, {-256, 255}},
        {256, {128, {}}},
    };
    for (const Case& c : cases) {
        const HeightsToValues back = HeightsToValues::PictureRule(c.modifier);
        std::array<std::uint8_t, 256> levels{};
        const bool given = back.LevelsOf(Line(c.height.upper).data(), levels.data());
        EXPECT_EQ(given, c.height.back.has_value()) << c.modifier << ": " << c.height.upper;
        if (c.height.back) {
            EXPECT_EQ(levels[17], *c.height.back) << c.modifier << ": " << c.height.upper;
        }
    }
}

TEST(HeightsToValuesTest, RefusesRecordsNoConversionWrites) {
    const HeightsToValues raw = HeightsToValues::RawRule(-8192);
    const HeightsToValues picture = HeightsToValues::PictureRule(18);
    std::array<std::uint16_t, 256> samples{};
    std::array<std::uint8_t, 256> levels{};
    const auto first_word = Line(0xE000, 0xDFE0, 1);  // -8192, -8224, first word 1
    const auto lower = Line(0xE000, 0xDFE1);          // lower height not the upper less 32
    const auto picture_lower = Line(0xEE00, 0xEDE1);  // -4608 likewise
    EXPECT_TRUE(raw.SamplesOf(Line(0xE000, 0xDFE0).data(), samples.data()));
    EXPECT_FALSE(raw.SamplesOf(first_word.data(), samples.data()));
    EXPECT_FALSE(raw.SamplesOf(lower.data(), samples.data()));
    EXPECT_TRUE(picture.LevelsOf(Line(0xEE00, 0xEDE0).data(), levels.data()));
    EXPECT_FALSE(picture.LevelsOf(Line(0xEE00, 0xEDE0, 2).data(), levels.data()));
    EXPECT_FALSE(picture.LevelsOf(picture_lower.data(), levels.data()));
}

TEST(BlockFolderTest, ListsTheBlocksThePatternNamesAsDeepAsItGoes) {
    testing::TempDir dir;
    for (const char* name : {"0/1.conv", "0/0.conv", "2/0.conv", "1/3.conv", "1/3.conv.bak",
                             "1/03.conv", "4.conv", "1/x/5.conv", "9/9/9.conv"}) {
        fs::create_directories(fs::path(dir / name).parent_path());
        testing::WriteWholeFile(dir / name, "x");
    }
    fs::create_directories(dir / "3/7.conv");  // a folder named as a block is no block
    const NamePattern pattern("{y}/{x}.conv");
    const BlockFolder blocks = BlockFolder::List(dir.Folder() + "//", pattern);
    std::vector<std::string> listed;
    for (const BlockFile& file : blocks.Files()) {
        listed.push_back(std::to_string(file.bx) + "," + std::to_string(file.by) + " " +
                         fs::relative(file.path, dir.Path()).generic_string());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"0,0 0/0.conv", "1,0 0/1.conv", "3,1 1/3.conv",
                                                "0,2 2/0.conv"}));
    EXPECT_EQ(*blocks.Find(3, 1), dir.Folder() + "/1/3.conv");
    EXPECT_EQ(blocks.Find(1, 1), nullptr);

    const TileGrid grid = blocks.Grid(std::nullopt);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.mapWidth, 1024);
    EXPECT_EQ(grid.mapHeight, 768);
    const auto [missing, first] = blocks.Missing(grid, pattern, 2);
    EXPECT_EQ(missing, 8);
    EXPECT_EQ(first, (std::vector<std::tuple<int, int, std::string>>{{2, 0, "0/2.conv"},
                                                                     {3, 0, "0/3.conv"}}));

    const TileGrid cut = blocks.Grid(std::pair{300, 257});
    EXPECT_EQ(cut.columns, 2);
    EXPECT_EQ(cut.rows, 2);
    EXPECT_EQ(blocks.Missing(cut, pattern, 9).first, 2);
}

TEST(BlockFolderTest, NamesWhatCannotBeListed) {
    testing::TempDir dir;
    testing::WriteWholeFile(dir / "file", "x");
    const NamePattern pattern("{x}_{y}.conv");
    EXPECT_EQ(testing::MessageOf([&] { BlockFolder::List(dir / "none", pattern); }),
              "File not found");
    EXPECT_EQ(testing::MessageOf([&] { BlockFolder::List(dir / "file", pattern); }),
              "Not a folder");
    EXPECT_EQ(testing::MessageOf([&] { BlockFolder::List(dir / "none/deeper", pattern); }),
              "Invalid filename");
}

// A writer slower than the reading: each strip takes longer than the progress interval.
class SlowWriter : public maps::MapWriter {
  public:
    explicit SlowWriter(std::vector<std::string>& events) : events_(events) {}
    void WriteStrip(const maps::MapStrip& strip) override {
        events_.push_back("write rows from " + std::to_string(strip.firstRow));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void Finish() override {}

  private:
    std::vector<std::string>& events_;
};

// What the progress line counts is what is written, strip by strip, not the blocks read ahead
// of the writer: so it moves while a slow writer works, and never runs ahead of it.
TEST(MosaicJobsTest, ProgressCountsTheBlocksWritten) {
    testing::TempDir dir;
    std::vector<std::byte> block(18 + 6 * 65536);
    std::byte* word = block.data();
    for (const std::uint16_t header_word : BuildHeader("22", "23"))
        word = PutWord(word, header_word);
    for (int i = 0; i < 65536; ++i) {
        std::byte* record = block.data() + 18 + 6 * i;
        PutWord(PutWord(PutWord(record, 0), 0xE000), 0xDFE0);  // height -8192, sample 0
    }
    const std::string bytes(reinterpret_cast<const char*>(block.data()), block.size());
    for (int by = 0; by < 4; ++by) {
        for (int bx = 0; bx < 2; ++bx)
            testing::WriteWholeFile(dir / (std::to_string(bx) + "_" + std::to_string(by) + ".conv"),
                                    bytes);
    }
    const NamePattern pattern("{x}_{y}.conv");
    const BlockFolder blocks = BlockFolder::List(dir.Folder(), pattern);
    const HeightsToValues back = HeightsToValues::RawRule(-8192);
    MosaicSettings settings;
    settings.grid = blocks.Grid(std::nullopt);
    settings.blocks = &blocks;
    settings.back = &back;
    settings.jobs = 8;
    settings.refusal = [](BlockBytes) { return std::string("refused"); };
    std::vector<std::string> events;
    SlowWriter writer(events);
    const MosaicCounts counts = RunMosaicJobs(settings, writer, [&](const MosaicCounts& now) {
        events.push_back(std::to_string(now.blocksWritten) + " written");
    });
    EXPECT_EQ(counts.blocksWritten, 8);
    EXPECT_EQ(counts.blocksRead, 8);
    // Between two strips the line shows the blocks of those written; it may show them more
    // than once.
    std::vector<std::string> seen;
    for (const std::string& event : events) {
        if (seen.empty() || seen.back() != event)
            seen.push_back(event);
    }
    const std::vector<std::string> expected{
        "write rows from 0",   "2 written", "write rows from 256", "4 written",
        "write rows from 512", "6 written", "write rows from 768", "8 written"};
    const auto first_write = std::find(seen.begin(), seen.end(), expected.front());
    EXPECT_TRUE(std::all_of(seen.begin(), first_write,
                            [](const std::string& e) { return e == "0 written"; }));
    EXPECT_EQ(std::vector<std::string>(first_write, seen.end()), expected);
}

// 768 x 512 cells in 300 x 200 pixels: pixel p shows cell (2p + 1) x 768 / 600 across.
TEST(PreviewPlanTest, EachPixelShowsTheCellUnderItsCentre) {
    const PreviewPlan plan(768, 512, 300);
    EXPECT_EQ(plan.Width(), 300);
    EXPECT_EQ(plan.Height(), 200);
    const std::pair<int, int> across[] = {{0, 1},     {99, 254},  {100, 257},
                                          {199, 510}, {200, 513}, {299, 766}};
    for (const auto& [px, cell] : across)
        EXPECT_EQ(plan.CellX(px), cell) << px;
    EXPECT_EQ(plan.CellY(0), 1);
    EXPECT_EQ(plan.CellY(199), 510);
    EXPECT_EQ(plan.PixelsAcross(0), (std::pair{0, 100}));
    EXPECT_EQ(plan.PixelsAcross(1), (std::pair{100, 200}));
    EXPECT_EQ(plan.PixelsAcross(2), (std::pair{200, 300}));
    EXPECT_EQ(plan.PixelsAcross(3), (std::pair{0, 0}));
    EXPECT_EQ(plan.PixelsDown(1), (std::pair{100, 200}));

    // At its own size every cell has its pixel; 4,096 blocks across keep only some.
    const PreviewPlan own(512, 256, 1024);
    EXPECT_EQ(own.Width(), 512);
    EXPECT_EQ(own.CellX(311), 311);
    const PreviewPlan wide(1 << 20, 256, 1024);
    EXPECT_EQ(wide.Width(), 1024);
    EXPECT_EQ(wide.Height(), 1);
    // Pixel 0 shows cell 512, in block 2; pixel 1 cell 1,536, in block 6.
    EXPECT_EQ(wide.PixelsAcross(0), (std::pair{0, 0}));
    EXPECT_EQ(wide.PixelsAcross(2), (std::pair{0, 1}));
    EXPECT_EQ(wide.PixelsAcross(3), (std::pair{1, 1}));
    EXPECT_EQ(wide.PixelsAcross(6), (std::pair{1, 2}));
    EXPECT_EQ(wide.CellY(0), 128);
}

}  // namespace
}  // namespace heightconv::blocks
