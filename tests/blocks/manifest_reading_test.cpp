// A manifest read back: what it holds comes back as it was written, and anything else in the
// file, which anyone may have made, is refused saying what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "blocks/block_manifest.h"
#include "core/error.h"
#include "tests/support/scratch.h"

namespace heightconv::blocks {
namespace {

using Json = nlohmann::json;

BlockManifest Full() {
    BlockManifest manifest;
    manifest.program = "heightconv-cli 9.9";
    manifest.mapWidth = 3601;
    manifest.mapHeight = 1201;
    manifest.columns = 15;
    manifest.rows = 5;
    manifest.names = "{y}/{x:03}.conv";
    manifest.values = CellValues::Samples;
    manifest.modifier = -7;
    manifest.rawBase = -2147483647 - 1;
    manifest.firstByte = 255;
    manifest.secondByte = 0;
    manifest.layout = CellOrder::Columns;
    manifest.edge = EdgePolicy::Pad;
    manifest.scale = ManifestScale{-12.5, 1843.25, true};
    manifest.band = 3;
    manifest.nodata = -3.4028234663852886e38;
    manifest.nodataSample = 65535;
    manifest.voidFillDistance = 100;
    manifest.input = {"dem ü.tif", 123456789012, "2024-05-01T12:00:00.123456789Z"};
    manifest.georeference.transform =
        maps::GeoTransform{6.9998611111111115, 1.0 / 3600, 0, 47.00013888888889, 0, -1.0 / 3600};
    manifest.georeference.crs = "GEOGCRS[\"WGS 84\"]";
    return manifest;
}

TEST(ManifestReadingTest, GivesBackWhatWasWritten) {
    const std::string text = ManifestText(Full());
    const BlockManifest back = ParseManifest(text);
    EXPECT_EQ(ManifestText(back), text);
    EXPECT_EQ(back.rawBase, -2147483647 - 1);
    EXPECT_EQ(back.georeference.transform->at(1), 1.0 / 3600);
    EXPECT_EQ(back.HeldSize(), (std::pair{3601, 1201}));

    // Nodata values that JSON has no number for, and fields that may be left out as null.
    BlockManifest words = Full();
    words.nodata = std::nan("");
    EXPECT_TRUE(std::isnan(*ParseManifest(ManifestText(words)).nodata));
    words.nodata = -INFINITY;
    EXPECT_EQ(*ParseManifest(ManifestText(words)).nodata, -INFINITY);
    BlockManifest plain = Full();
    plain.layout.reset();
    plain.scale.reset();
    plain.band.reset();
    plain.nodata.reset();
    plain.nodataSample.reset();
    plain.voidFillDistance.reset();
    plain.input.bytes.reset();
    plain.input.modified.clear();
    plain.georeference = {};
    plain.edge = EdgePolicy::Crop;
    plain.columns = 14;
    plain.rows = 4;
    const BlockManifest plain_back = ParseManifest(ManifestText(plain));
    EXPECT_EQ(ManifestText(plain_back), ManifestText(plain));
    EXPECT_EQ(plain_back.HeldSize(), (std::pair{14 * 256, 4 * 256}));
    EXPECT_FALSE(plain_back.georeference.transform.has_value());
}

struct BrokenCase {
    const char* name;
    std::function<std::string()> text;
    std::string message;
};

// The full manifest with one field changed (or, with `value` discarded, taken out).
std::string Changed(const Json::json_pointer& field, const Json& value) {
    Json json = Json::parse(ManifestText(Full()));
    if (value.is_discarded())
        json[field.parent_pointer()].erase(field.back());
    else
        json[field] = value;
    return json.dump();
}

TEST(ManifestReadingTest, RefusesWhatIsNotAManifestSayingWhy) {
    const Json out = Json(Json::value_t::discarded);
    const auto at = [](const char* path) { return Json::json_pointer(path); };
    const std::string not_valid = "Not a valid manifest of blocks: ";
    const BrokenCase cases[] = {
        {"empty", [] { return ""; }, "Not a manifest of blocks: not JSON at line 1, column 1"},
        // The first 100 bytes end on line 6 after '    "hei', where the parser gives up.
        {"cut short", [] { return ManifestText(Full()).substr(0, 100); },
         "Not a manifest of blocks: not JSON at line 6, column 9"},
        {"a stray comma", [] { return std::string("{\n  \"heightconvBlocks\": 1,\n}"); },
         "Not a manifest of blocks: not JSON at line 3, column 1"},
        {"a number too large",
         [&] { return Changed(at("/map"), 0).replace(1, 0, "\"x\": 1e999,"); },
         "Not a manifest of blocks: it holds a number beyond the range of doubles"},
        {"a list", [] { return "[1, 2]"; },
         "Not a manifest of blocks: a JSON file without \"heightconvBlocks\""},
        {"another version", [&] { return Changed(at("/heightconvBlocks"), 2); },
         "A manifest of blocks of another version: this program reads \"heightconvBlocks\": 1"},
        {"no map", [&] { return Changed(at("/map"), out); }, not_valid + "it has no \"map\""},
        {"no width", [&] { return Changed(at("/map/width"), out); },
         not_valid + "it has no \"map.width\""},
        {"a width of 0", [&] { return Changed(at("/map/width"), 0); },
         not_valid + "\"map.width\" is not a whole number from 1 to 1048576"},
        {"a width in halves", [&] { return Changed(at("/map/width"), 3600.5); },
         not_valid + "\"map.width\" is not a whole number from 1 to 1048576"},
        {"a width as text", [&] { return Changed(at("/map/width"), "3601"); },
         not_valid + "\"map.width\" is not a whole number from 1 to 1048576"},
        {"a base beyond 32 bits", [&] { return Changed(at("/rawBase"), 18446744073709551615u); },
         not_valid + "\"rawBase\" is not a whole number from -2147483648 to 2147483647"},
        {"blocks of another map", [&] { return Changed(at("/map/columns"), 14); },
         not_valid + "a map of 3601 × 1201 cells does not make 14 × 5 blocks with --edge pad"},
        {"another rule", [&] { return Changed(at("/rule"), "cubic"); },
         not_valid + "\"rule\" is not \"raw\" or \"picture\""},
        {"another edge", [&] { return Changed(at("/edge"), "wrap"); },
         not_valid + "\"edge\" is not \"error\", \"crop\" or \"pad\""},
        {"a scale upside down", [&] { return Changed(at("/scale/greatest"), -12.5); },
         not_valid + "\"scale.greatest\" is not a number above \"least\""},
        {"a scale without auto", [&] { return Changed(at("/scale/auto"), 1); },
         not_valid + "\"scale.auto\" is not true or false"},
        {"a nodata word", [&] { return Changed(at("/nodata"), "nan"); },
         not_valid + "\"nodata\" is not \"NaN\", \"Infinity\" or \"-Infinity\""},
        {"five terms",
         [&] {
             return Changed(at("/geoTransform"), {1, 2, 3, 4, 5});
         },
         not_valid + "\"geoTransform\" is not a list of 6 finite numbers"},
        {"a term as text", [&] { return Changed(at("/geoTransform/2"), "0"); },
         not_valid + "\"geoTransform\" is not a list of 6 finite numbers"},
        {"names as a number", [&] { return Changed(at("/names"), 7); },
         not_valid + "\"names\" is not a text of at most 4096 bytes"},
        {"a coordinate system too long",
         [&] { return Changed(at("/crs"), std::string(256 * 1024 + 1, 'A')); },
         not_valid + "\"crs\" is not a text of at most 262144 bytes"},
        {"input as a text", [&] { return Changed(at("/input"), "dem.tif"); },
         not_valid + "\"input\" is not an object"},
        {"a fill without its distance", [&] { return Changed(at("/fillVoids/distance"), out); },
         not_valid + "it has no \"fillVoids.distance\""},
        {"lists deep inside", [] { return std::string(200000, '[') + std::string(200000, ']'); },
         "Not a manifest of blocks: a JSON file without \"heightconvBlocks\""},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::MessageOf([&] { ParseManifest(c.text()); }), c.message);
    }
}

TEST(ManifestReadingTest, ReadsNoMoreThanAManifestHoldsAndNoPipe) {
    testing::TempDir scratch;
    const std::string text = ManifestText(Full());
    const std::string padded = text + std::string(kLargestManifestBytes - text.size(), ' ');
    scratch.Write("full.json", padded);
    EXPECT_EQ(ManifestText(ReadManifest(scratch.Path("full.json"))), text);
    scratch.Write("large.json", padded + " ");
    EXPECT_EQ(testing::MessageOf([&] { ReadManifest(scratch.Path("large.json")); }),
              "Not a manifest of blocks: it holds more than 1048576 bytes");
    EXPECT_EQ(testing::MessageOf([&] { ReadManifest(scratch.Path("none.json")); }),
              "File not found");
    if (!testing::MakeFifo(scratch.Path("pipe.json")))
        GTEST_SKIP() << testing::kNoFifoHere;
    EXPECT_EQ(testing::MessageOf([&] { ReadManifest(scratch.Path("pipe.json")); }),
              "Not a regular file");
}

}  // namespace
}  // namespace heightconv::blocks
