#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blocks/block_messages.h"
#include "blocks/name_pattern.h"
#include "blocks/tile_grid.h"
#include "blocks/tile_jobs.h"
#include "blocks/tile_progress.h"
#include "cli/option_advice.h"
#include "core/error.h"

// The parts of the tiles command that need no files: the grid, names, shards and progress text.
namespace heightconv::blocks {
namespace {

TEST(TileGridTest, EachEdgePolicyCountsItsBlocks) {
    struct Case {
        int width, height;
        EdgePolicy edge;
        int columns, rows;
    };
    const Case cases[] = {
        {768, 512, EdgePolicy::Refuse, 3, 2}, {768, 512, EdgePolicy::Pad, 3, 2},
        {700, 300, EdgePolicy::Crop, 2, 1},   {700, 300, EdgePolicy::Pad, 3, 2},
        {1, 1, EdgePolicy::Pad, 1, 1},        {257, 256, EdgePolicy::Crop, 1, 1},
    };
    for (const Case& c : cases) {
        const TileGrid grid = PlanTiles(c.width, c.height, c.edge);
        EXPECT_EQ(grid.columns, c.columns) << c.width << " x " << c.height;
        EXPECT_EQ(grid.rows, c.rows) << c.width << " x " << c.height;
    }
}

TEST(TileGridTest, ErrorNamesOnlyTheSideThatMisses) {
    try {
        PlanTiles(512, 257, EdgePolicy::Refuse);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The library names no option; the command line adds those that take the map.
        EXPECT_EQ(std::string(error.what()),
                  "The map is 512 × 257, which is not a whole number of 256 × 256 blocks: its "
                  "height is 1 over 1 whole block (255 short of 2)");
        EXPECT_EQ(cli::WithOptionAdvice(error),
                  "The map is 512 × 257, which is not a whole number of 256 × 256 blocks: its "
                  "height is 1 over 1 whole block (255 short of 2); --edge crop leaves the "
                  "partial blocks out, --edge pad fills them with 0");
    }
}

TEST(TileGridTest, FileNamesReplaceEveryField) {
    const auto name = [](const std::string& pattern, int bx, int by) {
        return NamePattern(pattern).Name(bx, by);
    };
    EXPECT_EQ(name("{x}_{y}.conv", 12, 3), "12_3.conv");
    EXPECT_EQ(name("{y}{y}-{x}", 0, 7), "77-0");
    EXPECT_EQ(name("{x}{z}{y}", 1, 2), "1{z}2");
    EXPECT_EQ(messages::BlockName(2, 1), "block (2, 1)");
}

TEST(TileGridTest, ShardsSplitTheBlocksWithoutOverlap) {
    const TileGrid grid = PlanTiles(7 * 256, 3 * 256, EdgePolicy::Refuse);
    for (const std::int64_t count : {1, 2, 3, 5, 21, 40}) {
        std::int64_t total = 0;
        for (std::int64_t index = 0; index < count; ++index) {
            const Shard shard{index, count};
            std::int64_t held = 0;
            for (int b = 0; b < grid.BlockCount(); ++b)
                held += shard.Holds(b) ? 1 : 0;
            EXPECT_EQ(ShardBlockCount(grid, shard), held) << index << "/" << count;
            total += held;
        }
        EXPECT_EQ(total, grid.BlockCount()) << count << " shards";
    }
}

// Block index by * columns + bx, modulo N: literally, on a 3 x 2 grid.
TEST(TileGridTest, EachShardOwnsTheBlocksOfItsIndex) {
    const TileGrid grid = PlanTiles(3 * 256, 2 * 256, EdgePolicy::Refuse);
    const auto owned = [&](Shard shard) {
        std::vector<std::pair<int, int>> blocks;
        for (int by = 0; by < grid.rows; ++by) {
            for (int bx = 0; bx < grid.columns; ++bx) {
                if (shard.Holds(grid.BlockIndex(bx, by)))
                    blocks.emplace_back(bx, by);
            }
        }
        return blocks;
    };
    using Blocks = std::vector<std::pair<int, int>>;
    EXPECT_EQ(owned({1, 3}), (Blocks{{1, 0}, {1, 1}}));
    EXPECT_EQ(owned({0, 2}), (Blocks{{0, 0}, {2, 0}, {1, 1}}));
    EXPECT_EQ(owned({1, 2}), (Blocks{{1, 0}, {0, 1}, {2, 1}}));
    EXPECT_EQ(owned({4, 6}), (Blocks{{1, 1}}));
    EXPECT_EQ(owned({0, 7}), (Blocks{{0, 0}}));
    EXPECT_EQ(owned({6, 7}), Blocks{});
    EXPECT_EQ(grid.BlockIndex(2, 1), 5);
}

TEST(TileProgressTest, LinesSayBlocksSpeedAndTimeLeft) {
    // 1,000 files of 393,234 bytes in 4 s: 98.3 MB/s; 3,000 more take 12 s.
    EXPECT_EQ(ProgressLine(1000, 4000, 4.0), "1000/4000 blocks, 98.3 MB/s, 0:12 left");
    EXPECT_EQ(ProgressLine(0, 4000, 0.0), "0/4000 blocks, -:-- left");
    EXPECT_EQ(ProgressLine(1, 4000, 1.0), "1/4000 blocks, 0.4 MB/s, 1:06:39 left");
    EXPECT_EQ(SummaryLine(4096, 0, 6.4), "4096 blocks (1610.7 MB) in 6.4 s, 251.7 MB/s");
    // A run too short to time gives no rate rather than an absurd one.
    EXPECT_EQ(SummaryLine(1, 0, 0.0), "1 block (0.4 MB) in 0.0 s");
    EXPECT_EQ(SummaryLine(6, 0, 0.0003), "6 blocks (2.4 MB) in 0.0 s");
    EXPECT_EQ(SummaryLine(1, 12, 0.0), "1 block (0.4 MB) in 0.0 s, 12 already there");
    EXPECT_EQ(SummaryLine(3, 12, 0.0, 2),
              "3 blocks (1.2 MB) in 0.0 s, 12 already there, 2 remade (their files were not "
              "blocks of this run)");
    EXPECT_EQ(ClockText(59.6), "1:00");
    EXPECT_EQ(ClockText(3600), "1:00:00");
}

}  // namespace
}  // namespace heightconv::blocks
