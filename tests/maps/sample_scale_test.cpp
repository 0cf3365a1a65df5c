#include "maps/sample_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "cli/option_advice.h"
#include "core/error.h"
#include "tests/support/scratch.h"

// The scaling rule of --scale with literal values worked out by hand.
namespace heightconv::maps {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ScaleCase {
    double value;
    double least;
    double greatest;
    int sample;
};

TEST(SampleScaleTest, MapsLeastToZeroAndGreatestTo65535RoundingHalvesToEven) {
    const ScaleCase cases[] = {
        {0, 0, 65535, 0},
        {65535, 0, 65535, 65535},
        {1234, 0, 65535, 1234},
        // Halves go to the even neighbour.
        {0.5, 0, 65535, 0},
        {1.5, 0, 65535, 2},
        {2.5, 0, 65535, 2},
        {65534.5, 0, 65535, 65534},
        {1, 0, 2, 32768},  // 32767.5
        {0.49999999999999994, 0, 65535, 0},
        {0.5000000000000001, 0, 65535, 1},
        // Negative values and ranges.
        {-100, -100, 100, 0},
        {100, -100, 100, 65535},
        {0, -100, 100, 32768},       // 100 x 65535 / 200 = 32767.5
        {-50, -100, 100, 16384},     // 16383.75
        {-500, -1000, -200, 40959},  // 500 x 65535 / 800 = 40959.375
        // (4000 + 100) x 65535 / 16383.75 = 16400 exactly.
        {4000, -100, 16283.75, 16400},
        // The Float32 value 2583.9646 is 2583.964599609375: x 65535 / 4760.0209 = 35575.49927,
        // 35575, though single-precision arithmetic, as gdal_translate's may be, makes 35575.5
        // of it and 35576.
        {2583.964599609375, 0, 4760.0209, 35575},
        // Beyond the range: clamped.
        {-1, 0, 65535, 0},
        {-0.4, 0, 65535, 0},
        {65535.4, 0, 65535, 65535},
        {70000, 0, 65535, 65535},
        {-101, -100, 100, 0},
        {1e300, -100, 100, 65535},
        {-1e300, -100, 100, 0},
        {kInfinity, 0, 1, 65535},
        {-kInfinity, 0, 1, 0},
        // 2^1010 x 65535 overflows a double, the ratio does not.
        {std::ldexp(1, 1010), 0, std::ldexp(1, 1011), 32768},
        // -2^1023 .. 2^1023 is wider than a double holds: its halves are used.
        {0, -std::ldexp(1, 1023), std::ldexp(1, 1023), 32768},
        {std::ldexp(1, 1023), -std::ldexp(1, 1023), std::ldexp(1, 1023), 65535},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.least) + ".." +
                     std::to_string(c.greatest));
        EXPECT_EQ(ScaleSample(c.value, c.least, c.greatest), c.sample);
    }
}

struct RuleCase {
    const char* name;
    SampleRule rule;
    double value;
    int sample;
};

TEST(SampleRuleTest, NodataAndNaNBecomeTheNodataSample) {
    const SampleScale scale{-100, 16283.75};
    const RuleCase cases[] = {
        {"nodata", {scale, -9999.0, 7}, -9999, 7},
        {"NaN", {scale, -9999.0, 7}, kNaN, 7},
        {"NaN without a nodata value", {scale, std::nullopt, 0}, kNaN, 0},
        {"next to nodata: clamped", {scale, -9999.0, 7}, -9998, 0},
        {"a value", {scale, -9999.0, 7}, 4000, 16400},
        {"no scale: the value as it is", {std::nullopt, std::nullopt, 0}, 1234, 1234},
        {"no scale, nodata", {std::nullopt, 65535.0, 3}, 65535, 3},
        {"no scale, beside nodata", {std::nullopt, 65535.0, 3}, 65534, 65534},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.SampleOf(c.value), c.sample);
    }
}

TEST(SampleRuleTest, ATableHoldsEverySixteenBitValuesSample) {
    const auto table = MakeSampleTable({SampleScale{1000, 1256}, 1100.0, 9});
    // (v - 1000) x 65535 / 256: 1001 -> 255.99..., 1128 -> 32767.5 -> 32768.
    EXPECT_EQ((*table)[0], 0);
    EXPECT_EQ((*table)[1000], 0);
    EXPECT_EQ((*table)[1001], 256);
    EXPECT_EQ((*table)[1100], 9);
    EXPECT_EQ((*table)[1128], 32768);
    EXPECT_EQ((*table)[1256], 65535);
    EXPECT_EQ((*table)[65535], 65535);
}

TEST(ValueRangeTest, LeavesNaNAndInfinitiesOut) {
    ValueRange range;
    EXPECT_TRUE(range.Empty());
    for (const double value : {kNaN, kInfinity, 3.5, -kInfinity, -2.0, 1.0})
        range.Add(value);
    EXPECT_FALSE(range.Empty());
    EXPECT_EQ(range.least, -2.0);
    EXPECT_EQ(range.greatest, 3.5);
}

// The failure's message as the library says it, then as the command line does.
using Messages = std::pair<std::string, std::string>;
Messages MessagesOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return {error.what(), cli::WithOptionAdvice(error)};
    }
    return {"no error", "no error"};
}

TEST(ValueRangeTest, AutoScaleNeedsTwoDifferentValues) {
    ValueRange range;
    EXPECT_EQ(MessagesOf([&] { AutoScale(range); }),
              Messages("Every cell is nodata, so no range of its values is found",
                       "Every cell is nodata, so --scale auto finds no range: give --scale LEAST "
                       "GREATEST"));
    range.Add(-12.5);
    EXPECT_EQ(
        MessagesOf([&] { AutoScale(range); }),
        Messages("Every valid cell is -12.5, so no range of its values is found",
                 "Every valid cell is -12.5, so --scale auto finds no range: give --scale LEAST "
                 "GREATEST with LEAST below GREATEST, for example --scale -12.5 0"));
    range.Add(0.1);
    const SampleScale scale = AutoScale(range);
    EXPECT_EQ(scale.least, -12.5);
    EXPECT_EQ(scale.greatest, 0.1);
}

}  // namespace
}  // namespace heightconv::maps
