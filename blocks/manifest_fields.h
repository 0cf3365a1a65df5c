#pragma once

#include <cstddef>

#include "core/map_cells.h"

// The names of a manifest's fields and values, which its writer and its reader share.
namespace heightconv::blocks {

// What says that a JSON file is a manifest of blocks, and of which version.
inline constexpr char kVersionField[] = "heightconvBlocks";
inline constexpr int kManifestVersion = 1;

inline constexpr char kProgramField[] = "program";
inline constexpr char kMapField[] = "map";
inline constexpr char kWidthField[] = "width";
inline constexpr char kHeightField[] = "height";
inline constexpr char kColumnsField[] = "columns";
inline constexpr char kRowsField[] = "rows";
inline constexpr char kNamesField[] = "names";
inline constexpr char kRuleField[] = "rule";
inline constexpr char kModifierField[] = "modifier";
inline constexpr char kRawBaseField[] = "rawBase";
inline constexpr char kFirstByteField[] = "firstByte";
inline constexpr char kSecondByteField[] = "secondByte";
inline constexpr char kLayoutField[] = "layout";
inline constexpr char kEdgeField[] = "edge";
inline constexpr char kScaleField[] = "scale";
inline constexpr char kLeastField[] = "least";
inline constexpr char kGreatestField[] = "greatest";
inline constexpr char kAutoField[] = "auto";
inline constexpr char kBandField[] = "band";
inline constexpr char kNodataField[] = "nodata";
inline constexpr char kNodataSampleField[] = "nodataSample";
inline constexpr char kFillVoidsField[] = "fillVoids";
inline constexpr char kDistanceField[] = "distance";
inline constexpr char kInputField[] = "input";
inline constexpr char kInputNameField[] = "name";
inline constexpr char kBytesField[] = "bytes";
inline constexpr char kModifiedField[] = "modified";
inline constexpr char kGeoTransformField[] = "geoTransform";
inline constexpr char kCrsField[] = "crs";

// The rule's and the layout's words are those of core/map_cells.h.
// Nodata values that JSON has no number for.
inline constexpr char kNotANumber[] = "NaN";
inline constexpr char kInfinity[] = "Infinity";
inline constexpr char kMinusInfinity[] = "-Infinity";

// The longest name pattern, input name and coordinate system a manifest holds.
inline constexpr std::size_t kLongestManifestText = 4096;
inline constexpr std::size_t kLongestCrsText = 256 * 1024;

}  // namespace heightconv::blocks
