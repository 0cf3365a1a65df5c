#include "blocks/block_manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <span>

#include "blocks/manifest_fields.h"
#include "core/file_io.h"
#include "core/height_store.h"

namespace heightconv::blocks {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonIndent = 2;
constexpr long kNanosecondsPerSecond = 1'000'000'000;

Json NodataValue(double nodata) {
    if (std::isnan(nodata))
        return kNotANumber;
    if (std::isinf(nodata))
        return nodata > 0 ? kInfinity : kMinusInfinity;
    return nodata;
}

template <class Value, class Make>
Json OrNull(const std::optional<Value>& value, Make make) {
    return value ? Json(make(*value)) : Json(nullptr);
}

// "2024-05-01T12:00:00.123456789Z".
std::string UtcText(const std::optional<std::tm>& parts, long nanoseconds) {
    if (!parts)
        return "";
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &*parts);
    if (length == 0)
        return "";
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09ldZ",
                  std::clamp(nanoseconds, 0L, kNanosecondsPerSecond - 1));
    return std::string(text, length) + fraction;
}

}  // namespace

std::pair<int, int> BlockManifest::HeldSize() const {
    return {std::min(mapWidth, columns * kBlockSize), std::min(mapHeight, rows * kBlockSize)};
}

std::string ManifestText(const BlockManifest& manifest) {
    Json json;
    json[kVersionField] = kManifestVersion;
    json[kProgramField] = manifest.program;
    json[kMapField] = {{kWidthField, manifest.mapWidth},
                       {kHeightField, manifest.mapHeight},
                       {kColumnsField, manifest.columns},
                       {kRowsField, manifest.rows}};
    json[kNamesField] = manifest.names;
    json[kRuleField] = manifest.values == CellValues::Samples ? kRawRule : kPictureRule;
    json[kModifierField] = manifest.modifier;
    json[kRawBaseField] = manifest.rawBase;
    json[kFirstByteField] = manifest.firstByte;
    json[kSecondByteField] = manifest.secondByte;
    json[kLayoutField] = OrNull(manifest.layout, [](CellOrder order) {
        return order == CellOrder::Rows ? kRowsLayout : kColumnsLayout;
    });
    json[kEdgeField] = EdgeName(manifest.edge);
    json[kScaleField] = OrNull(manifest.scale, [](const ManifestScale& scale) {
        return Json{{kLeastField, scale.least},
                    {kGreatestField, scale.greatest},
                    {kAutoField, scale.automatic}};
    });
    json[kBandField] = OrNull(manifest.band, [](int band) { return band; });
    json[kNodataField] = OrNull(manifest.nodata, NodataValue);
    json[kNodataSampleField] =
        OrNull(manifest.nodataSample, [](std::uint16_t sample) { return sample; });
    json[kFillVoidsField] = OrNull(manifest.voidFillDistance, [](int distance) {
        return Json{{kDistanceField, distance}};
    });
    const ManifestInput& input = manifest.input;
    json[kInputField] = {
        {kInputNameField, input.name},
        {kBytesField, OrNull(input.bytes, [](std::int64_t bytes) { return bytes; })},
        {kModifiedField, input.modified.empty() ? Json(nullptr) : Json(input.modified)}};
    const maps::Georeference& georeference = manifest.georeference;
    json[kGeoTransformField] =
        OrNull(georeference.transform, [](const maps::GeoTransform& t) { return t; });
    json[kCrsField] = georeference.crs.empty() ? Json(nullptr) : Json(georeference.crs);
    // Names are the user's bytes, which need not be UTF-8; JSON holds only UTF-8.
    return json.dump(kJsonIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

void WriteManifest(const std::string& path, const BlockManifest& manifest) {
    const std::string text = ManifestText(manifest);
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(std::as_bytes(std::span(text.data(), text.size())), 1);
    file.Close();
}

void WriteManifestInto(const OutputFolder& folder, const BlockManifest& manifest) {
    const std::string text = ManifestText(manifest);
    folder.WriteFile(kManifestName, std::as_bytes(std::span(text.data(), text.size())));
}

ManifestInput DescribeInput(const std::string& name, const std::string& path, bool is_file) {
    ManifestInput input;
    input.name = name;
    const FileStatus status = StatusOf(path);
    if (status.kind != FileStatus::Kind::RegularFile)
        return input;
    input.bytes = status.size;
    if (is_file)
        input.modified = UtcText(status.modifiedUtc, status.modifiedNanoseconds);
    return input;
}

}  // namespace heightconv::blocks
