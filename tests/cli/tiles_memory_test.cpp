#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "rasters/gdal_fixtures.h"

// tiles holds a piece of a band at a time, never a whole band, so that its memory does not grow
// with the map's width: proven under a limit on the address space (RLIMIT_AS), not by a timer.
namespace heightconv::cli_testing {
namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
// The bound that the README states for a map of any width, at --jobs 2.
constexpr std::uint64_t kBound = 128 * kMebibyte;
constexpr int kWideMap = 1 << 20;
constexpr int kMapHeight = 512;
// One block in 64: every piece of every band is read, 128 files written instead of 8,192.
const std::vector<std::string> kOptions{"--jobs", "2", "--quiet", "--shard", "0/64"};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

CliRun Tile(const Scratch& scratch, std::vector<std::string> arguments,
            std::uint64_t address_space) {
    arguments.insert(arguments.begin(), "tiles");
    arguments.insert(arguments.end(), kOptions.begin(), kOptions.end());
    CliRunSetup setup;
    setup.addressSpaceLimit = address_space;
    // One heap for every thread: otherwise glibc reserves 64 MiB of address space per thread
    // whenever the limit leaves room, and the limit would measure reservations, not memory.
    setup.environment = {{"MALLOC_ARENA_MAX", "1"}};
    return RunCli(arguments, scratch.Folder(), setup);
}

// The least address space (to 4 MiB) in which the program tiles a map one block wide: its code,
// its libraries, GDAL's and its threads, whatever the map.
std::uint64_t AddressSpaceOfOneBlockWideMap(const Scratch& scratch) {
    std::uint64_t fails = 64 * kMebibyte;
    std::uint64_t works = 2048 * kMebibyte;
    int attempt = 0;
    while (works - fails > 4 * kMebibyte) {
        const std::uint64_t middle = (fails + works) / 2;
        const std::string folder = "narrow-" + std::to_string(attempt++);
        (Tile(scratch, {"narrow.tif", folder}, middle).exitCode == 0 ? works : fails) = middle;
    }
    return works;
}

TEST(TilesMemoryTest, AMapAMillionCellsWideTakesLittleMoreThanOneBlockWideAndUnder128MiB) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory, which no RLIMIT_AS "
                        "leaves room for; the normal build runs this test";
    }
    Scratch scratch;
    ASSERT_TRUE(
        WriteSparseTiff(scratch.Path("narrow.tif"), "UInt16", 256, kMapHeight, 1, {"TILED=YES"}));
    ASSERT_TRUE(WriteSparseTiff(scratch.Path("wide.tif"), "UInt16", kWideMap, kMapHeight, 1,
                                {"TILED=YES"}));
    // A raw map of zeros, sparse on the disk: 1 GiB that takes no room.
    const std::string raw = scratch.Write("wide.r16", "");
    ASSERT_EQ(::truncate(raw.c_str(), std::int64_t{2} * kWideMap * kMapHeight), 0);

    const std::uint64_t base = AddressSpaceOfOneBlockWideMap(scratch);
    ASSERT_LT(base, 2048 * kMebibyte) << "the narrow map cannot be tiled at all";
    const std::string size = std::to_string(kWideMap) + "x" + std::to_string(kMapHeight);
    const std::vector<std::vector<std::string>> wide_maps{
        {"wide.tif", "out-tif"},
        {"wide.r16", "out-raw", "--size", size, "--layout", "rows"},
    };
    for (const auto& arguments : wide_maps) {
        SCOPED_TRACE(arguments.front());
        const CliRun run = Tile(scratch, arguments, base + kBound);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_LT(static_cast<std::uint64_t>(run.peakResidentKilobytes) * 1024, kBound);
        // The shard's 128 blocks, and the manifest beside them.
        EXPECT_EQ(testing::NamesIn(scratch.Path(arguments[1])).size(), 129u);
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
