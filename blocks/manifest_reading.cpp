// A manifest read back: an input like any other, which may come from anyone, so every field is
// checked for its kind and range before anything uses it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "blocks/block_folder.h"
#include "blocks/block_manifest.h"
#include "blocks/block_messages.h"
#include "blocks/manifest_fields.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/height_store.h"
#include "core/map_cells.h"
#include "maps/gdal_map_reader.h"

namespace heightconv::blocks {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kLargestInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLeastInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLargestByte = 255;
constexpr std::int64_t kLargestFileBytes = std::numeric_limits<std::int64_t>::max();
constexpr int kLargestBlockCount = kLargestMapSide / kBlockSize;
constexpr std::size_t kGeoTransformTerms = 6;

// The fields of one JSON object, each read as the kind it must be; a failure names the field by
// its path from the top ("scale.least").
class Fields {
  public:
    Fields(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

    bool Holds(const char* name) const {
        const auto found = object_.find(name);
        return found != object_.end() && !found->is_null();
    }

    std::int64_t Whole(const char* name, std::int64_t first, std::int64_t last) const {
        const Json& value = At(name);
        std::int64_t whole = 0;
        if (value.is_number_unsigned()) {
            const auto unsigned_value = value.get<std::uint64_t>();
            whole = unsigned_value > static_cast<std::uint64_t>(last)
                        ? last + 1
                        : static_cast<std::int64_t>(unsigned_value);
        } else if (value.is_number_integer()) {
            whole = value.get<std::int64_t>();
        } else {
            Refuse(name, messages::ManifestWholeNumber(first, last));
        }
        if (whole < first || whole > last)
            Refuse(name, messages::ManifestWholeNumber(first, last));
        return whole;
    }

    double Number(const char* name) const {
        const Json& value = At(name);
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            Refuse(name, messages::kManifestNumber);
        return value.get<double>();
    }

    std::string Text(const char* name, std::size_t longest) const {
        const Json& value = At(name);
        if (!value.is_string() || value.get_ref<const std::string&>().size() > longest)
            Refuse(name, messages::ManifestText(longest));
        return value.get<std::string>();
    }

    std::string Choice(const char* name, std::initializer_list<std::string_view> choices) const {
        const Json& value = At(name);
        const bool chosen =
            value.is_string() && std::find(choices.begin(), choices.end(),
                                           value.get_ref<const std::string&>()) != choices.end();
        if (!chosen)
            Refuse(name, messages::ManifestChoice(choices));
        return value.get<std::string>();
    }

    bool Flag(const char* name) const {
        const Json& value = At(name);
        if (!value.is_boolean())
            Refuse(name, messages::kManifestFlag);
        return value.get<bool>();
    }

    Fields Object(const char* name) const {
        const Json& value = At(name);
        if (!value.is_object())
            Refuse(name, messages::kManifestObject);
        return Fields(value, Path(name));
    }

    const Json& Array(const char* name, std::size_t count) const {
        const Json& value = At(name);
        if (!value.is_array() || value.size() != count)
            Refuse(name, messages::ManifestNumbers(count));
        return value;
    }

    [[noreturn]] void Refuse(const char* name, const std::string& what) const {
        throw Error(messages::ManifestFieldWrong(Path(name), what));
    }

  private:
    std::string Path(const char* name) const { return path_.empty() ? name : path_ + "." + name; }

    const Json& At(const char* name) const {
        const auto found = object_.find(name);
        if (found == object_.end())
            throw Error(messages::ManifestFieldMissing(Path(name)));
        return *found;
    }

    const Json& object_;
    std::string path_;
};

std::optional<double> NodataOf(const Fields& fields) {
    if (!fields.Holds(kNodataField))
        return std::nullopt;
    try {
        return fields.Number(kNodataField);
    } catch (const Error&) {
        const std::string word =
            fields.Choice(kNodataField, {kNotANumber, kInfinity, kMinusInfinity});
        if (word == kNotANumber)
            return std::numeric_limits<double>::quiet_NaN();
        return word == kInfinity ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
    }
}

std::optional<ManifestScale> ScaleOf(const Fields& fields) {
    if (!fields.Holds(kScaleField))
        return std::nullopt;
    const Fields scale_fields = fields.Object(kScaleField);
    ManifestScale scale{scale_fields.Number(kLeastField), scale_fields.Number(kGreatestField),
                        scale_fields.Flag(kAutoField)};
    if (!(scale.least < scale.greatest))
        scale_fields.Refuse(kGreatestField, messages::kManifestScaleOrder);
    return scale;
}

maps::Georeference GeoreferenceOf(const Fields& fields) {
    maps::Georeference georeference;
    if (fields.Holds(kGeoTransformField)) {
        const Json& terms = fields.Array(kGeoTransformField, kGeoTransformTerms);
        maps::GeoTransform transform{};
        for (std::size_t i = 0; i < kGeoTransformTerms; ++i) {
            if (!terms[i].is_number() || !std::isfinite(terms[i].get<double>()))
                fields.Refuse(kGeoTransformField, messages::ManifestNumbers(kGeoTransformTerms));
            transform[i] = terms[i].get<double>();
        }
        georeference.transform = transform;
    }
    if (fields.Holds(kCrsField))
        georeference.crs = fields.Text(kCrsField, kLongestCrsText);
    return georeference;
}

// The blocks must be those that tiles makes of a map of that size with that edge.
void CheckBlocksOfMap(const BlockManifest& manifest) {
    const auto blocks_of = [&](int side) {
        return manifest.edge == EdgePolicy::Crop ? side / kBlockSize
                                                 : (side + kBlockSize - 1) / kBlockSize;
    };
    const bool whole =
        manifest.edge != EdgePolicy::Refuse ||
        (manifest.mapWidth % kBlockSize == 0 && manifest.mapHeight % kBlockSize == 0);
    if (!whole || manifest.columns != blocks_of(manifest.mapWidth) ||
        manifest.rows != blocks_of(manifest.mapHeight) || manifest.columns == 0 ||
        manifest.rows == 0) {
        throw Error(messages::ManifestBlocksNotOfMap(manifest.mapWidth, manifest.mapHeight,
                                                     manifest.columns, manifest.rows,
                                                     EdgeName(manifest.edge)));
    }
}

BlockManifest ManifestOf(const Json& json) {
    if (!json.is_object() || !json.contains(kVersionField))
        throw Error(messages::kNotAManifest);
    const Fields fields(json, "");
    if (fields.Whole(kVersionField, 0, kLargestInt32) != kManifestVersion)
        throw Error(messages::ManifestOfOtherVersion(kManifestVersion));
    BlockManifest manifest;
    manifest.program = fields.Text(kProgramField, kLongestManifestText);
    const Fields map = fields.Object(kMapField);
    manifest.mapWidth = static_cast<int>(map.Whole(kWidthField, 1, kLargestMapSide));
    manifest.mapHeight = static_cast<int>(map.Whole(kHeightField, 1, kLargestMapSide));
    manifest.columns = static_cast<int>(map.Whole(kColumnsField, 1, kLargestBlockCount));
    manifest.rows = static_cast<int>(map.Whole(kRowsField, 1, kLargestBlockCount));
    manifest.names = fields.Text(kNamesField, kLongestManifestText);
    manifest.values = fields.Choice(kRuleField, {kRawRule, kPictureRule}) == kRawRule
                          ? CellValues::Samples
                          : CellValues::Levels;
    manifest.modifier =
        static_cast<std::int32_t>(fields.Whole(kModifierField, kLeastInt32, kLargestInt32));
    manifest.rawBase =
        static_cast<std::int32_t>(fields.Whole(kRawBaseField, kLeastInt32, kLargestInt32));
    manifest.firstByte = static_cast<int>(fields.Whole(kFirstByteField, 0, kLargestByte));
    manifest.secondByte = static_cast<int>(fields.Whole(kSecondByteField, 0, kLargestByte));
    if (fields.Holds(kLayoutField)) {
        manifest.layout = fields.Choice(kLayoutField, {kRowsLayout, kColumnsLayout}) == kRowsLayout
                              ? CellOrder::Rows
                              : CellOrder::Columns;
    }
    manifest.edge = *EdgeNamed(fields.Choice(kEdgeField, {kEdgeError, kEdgeCrop, kEdgePad}));
    CheckBlocksOfMap(manifest);
    manifest.scale = ScaleOf(fields);
    if (fields.Holds(kBandField))
        manifest.band = static_cast<int>(fields.Whole(kBandField, 1, maps::kMostBands));
    manifest.nodata = NodataOf(fields);
    if (fields.Holds(kNodataSampleField)) {
        manifest.nodataSample =
            static_cast<std::uint16_t>(fields.Whole(kNodataSampleField, 0, kLargestSample));
    }
    if (fields.Holds(kFillVoidsField)) {
        manifest.voidFillDistance = static_cast<int>(
            fields.Object(kFillVoidsField).Whole(kDistanceField, 1, kLargestMapSide));
    }
    const Fields input = fields.Object(kInputField);
    manifest.input.name = input.Text(kInputNameField, kLongestManifestText);
    if (input.Holds(kBytesField))
        manifest.input.bytes = input.Whole(kBytesField, 0, kLargestFileBytes);
    if (input.Holds(kModifiedField))
        manifest.input.modified = input.Text(kModifiedField, kLongestManifestText);
    manifest.georeference = GeoreferenceOf(fields);
    return manifest;
}

// Line and column, from 1, of the byte at `offset`.
std::pair<int, int> PlaceOf(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t line_start = before.find_last_of('\n');
    const std::size_t column =
        line_start == std::string_view::npos ? offset + 1 : offset - line_start;
    return {static_cast<int>(line), static_cast<int>(column)};
}

}  // namespace

BlockManifest ParseManifest(std::string_view text) {
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // Where the parser gave up.
        const auto [line, column] = PlaceOf(text, error.byte == 0 ? 0 : error.byte - 1);
        throw Error(messages::ManifestNotJson(line, column));
    } catch (const Json::exception&) {
        // The one other way the parser fails: a number beyond a double.
        throw Error(messages::kManifestNumberOverflow);
    }
    return ManifestOf(json);
}

BlockManifest ReadManifest(const std::string& path) {
    // Not a pipe or a device someone left in a folder, which would keep the reader waiting.
    if (StatusOf(path).kind == FileStatus::Kind::Other)
        throw Error(messages::kNotARegularFile);
    InputFile file(path);
    // One byte more than the largest tells a file that is too large.
    std::vector<std::byte> bytes(static_cast<std::size_t>(kLargestManifestBytes) + 1);
    std::size_t read = 0;
    while (read < bytes.size()) {
        const std::size_t got = file.ReadUpTo(std::span(bytes).subspan(read));
        if (got == 0)
            break;
        read += got;
    }
    if (read > static_cast<std::size_t>(kLargestManifestBytes))
        throw Error(messages::ManifestTooLarge(kLargestManifestBytes));
    return ParseManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), read));
}

}  // namespace heightconv::blocks
