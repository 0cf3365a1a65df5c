// --scale auto of rasters: GDAL's exact statistics stored in the file give the range without a
// first pass, approximate ones are left aside, and a first pass on several threads finds what
// one finds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "gdal_fixtures.h"
#include "tiles_support.h"

namespace heightconv::cli_testing {
namespace {

using Files = std::map<std::string, std::string>;
using Metadata = std::vector<std::pair<std::string, std::string>>;

// The block files alone: the manifest says how the scale was chosen, which differs.
Files BlocksOf(const Files& files) {
    Files blocks;
    for (const auto& [name, bytes] : files) {
        if (name.ends_with(".conv"))
            blocks.emplace(name, bytes);
    }
    return blocks;
}

// 300 x 260 Int16 heights of 100..1100, the least in the last row and the greatest in the first.
double Height(int x, int y) {
    if (y == 0 && x == 7)
        return 1100;
    if (y == 259 && x == 290)
        return 100;
    return 200 + (x * 7 + y * 3) % 800;
}

Metadata Statistics(const char* least, const char* greatest, const char* approximate = nullptr) {
    Metadata items{{"STATISTICS_MINIMUM", least},
                   {"STATISTICS_MAXIMUM", greatest},
                   {"STATISTICS_MEAN", "600"},
                   {"STATISTICS_STDDEV", "200"}};
    if (approximate != nullptr)
        items.emplace_back("STATISTICS_APPROXIMATE", approximate);
    return items;
}

struct StoredCase {
    const char* name;
    std::string type;
    Metadata metadata;
    // The scale whose blocks --scale auto must give: the cells' own range, or the stored one.
    std::vector<std::string> sameAs;
};

TEST(RasterScaleAutoTest, ExactStoredStatisticsGiveTheRangeAndApproximateOnesAreLeftAside) {
    const std::vector<std::string> cells_range{"--scale", "100", "1100"};
    // Statistics that differ from the cells: only a range taken from them gives these blocks.
    const std::vector<std::string> stored_range{"--scale", "-500", "3000"};
    const StoredCase cases[] = {
        {"none stored", "Int16", {}, cells_range},
        {"exact, the cells' own", "Int16", Statistics("100", "1100"), cells_range},
        {"exact, not the cells'", "Int16", Statistics("-500", "3000"), stored_range},
        {"exact, said so", "Int32", Statistics("-500", "3000", "NO"), stored_range},
        {"exact Float32", "Float32", Statistics("-500", "3000"), stored_range},
        {"approximate", "Int16", Statistics("-500", "3000", "YES"), cells_range},
        {"approximate, any true word", "Int16", Statistics("-500", "3000", "TRUE"), cells_range},
        // GDAL writes 14 digits, which do not hold every double: a pass instead.
        {"Float64", "Float64", Statistics("-500", "3000"), cells_range},
        {"only the least", "Int16", {{"STATISTICS_MINIMUM", "-500"}}, cells_range},
        {"not a number", "Int16", Statistics("-500", "3000x"), cells_range},
        {"least above greatest", "Int16", Statistics("3000", "-500"), cells_range},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        RasterContent content;
        content.type = c.type;
        content.width = 300;
        content.height = 260;
        content.bands = {Height};
        content.bandMetadata = c.metadata;
        ASSERT_TRUE(WriteRaster(scratch.Path("map.tif"), content));
        std::vector<std::string> given = c.sameAs;
        given.insert(given.end(), {"--edge", "pad"});
        const Files automatic =
            BlocksOf(Tiled(scratch, "map.tif", "auto", {"--scale", "auto", "--edge", "pad"}));
        const Files expected = BlocksOf(Tiled(scratch, "map.tif", "given", given));
        EXPECT_EQ(automatic.size(), 4u);
        EXPECT_TRUE(automatic == expected);
        // What was used is in the file itself: nothing beside it was read or written.
        EXPECT_FALSE(scratch.Exists("map.tif.aux.xml"));
    }
}

// The scale that the manifest in `folder` records.
nlohmann::json ScaleIn(const Scratch& scratch, const std::string& folder) {
    return nlohmann::json::parse(scratch.Read(folder + "/heightconv-blocks.json"))["scale"];
}

// A Float32 raster's statistics as GDAL prints them (14 digits of the float's double) give the
// floats back, and so the cells' own range, to the last bit, and its blocks.
TEST(RasterScaleAutoTest, Float32StatisticsAsGdalPrintsThemGiveTheCellsRange) {
    Scratch scratch;
    RasterContent content;
    content.type = "Float32";
    content.width = 256;
    content.height = 256;
    content.bands = {[](int x, int y) {
        return x == 3 && y == 4 ? 0.1 : x == 200 && y == 100 ? 1000.7 : 1 + (x * y) % 997 * 0.9;
    }};
    content.bandMetadata = Statistics("0.10000000149012", "1000.7000122070");
    ASSERT_TRUE(WriteRaster(scratch.Path("map.tif"), content));
    const Files stored = BlocksOf(Tiled(scratch, "map.tif", "stored", {"--scale", "auto"}));
    content.bandMetadata.clear();
    ASSERT_TRUE(WriteRaster(scratch.Path("bare.tif"), content));
    const Files passed = BlocksOf(Tiled(scratch, "bare.tif", "passed", {"--scale", "auto"}));
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored == passed);
    EXPECT_EQ(ScaleIn(scratch, "stored"), ScaleIn(scratch, "passed"));
    EXPECT_EQ(ScaleIn(scratch, "stored")["least"].get<double>(), static_cast<double>(0.1f));
}

// The first pass's rows shared among threads find the range that one thread finds, the least
// and greatest values far apart (first and last rows), and any of them failing fails the run.
TEST(RasterScaleAutoTest, AFirstPassOnSeveralThreadsFindsWhatOneFinds) {
    Scratch scratch;
    RasterContent content;
    content.type = "Int16";
    // Wide enough that a read of 2 MiB of doubles is 64 rows: 4 reads to share.
    content.width = 4096;
    content.height = 256;
    content.bands = {[](int x, int y) {
        if (y == 0 && x == 4000)
            return 3000.0;
        if (y == 255 && x == 5)
            return -3000.0;
        return static_cast<double>((x + y) % 500);
    }};
    ASSERT_TRUE(WriteRaster(scratch.Path("map.tif"), content));
    const Files given =
        BlocksOf(Tiled(scratch, "map.tif", "given", {"--scale", "-3000", "3000", "--jobs", "1"}));
    EXPECT_EQ(given.size(), 16u);
    for (const char* jobs : {"1", "2", "3", "7"}) {
        const std::string folder = std::string("jobs-") + jobs;
        EXPECT_TRUE(BlocksOf(Tiled(scratch, "map.tif", folder,
                                   {"--scale", "auto", "--jobs", jobs})) == given)
            << jobs << " jobs";
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
