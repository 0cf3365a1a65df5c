#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/messages.h"

// The texts with which cutting a map into blocks, putting it back together and reading a
// manifest fail, in the blocks' own words: none advises an option of the command line, which
// adds its own (cli/option_advice.h). The core's texts are in core/messages.h, in the same
// namespace.
namespace heightconv::messages {

// --- a map cut into blocks ----------------------------------------------------------------------
std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot);
std::string MapHoldsNoBlock(int width, int height);
std::string BlockName(int bx, int by);  // "block (2, 1)", which a failure names

// --- maps put together from their blocks --------------------------------------------------------
inline constexpr char kNotAFolder[] = "Not a folder";
std::string BlockBeyondLargestMap(int bx, int by, int largest_side);

// --- manifests of blocks (tiles writes them, mosaic and preview read them) ----------------------
std::string ManifestTooLarge(std::int64_t largest);
std::string ManifestNotJson(int line, int column);
inline constexpr char kManifestNumberOverflow[] =
    "Not a manifest of blocks: it holds a number beyond the range of doubles";
inline constexpr char kNotAManifest[] =
    "Not a manifest of blocks: a JSON file without \"heightconvBlocks\"";
std::string ManifestOfOtherVersion(int version);  // the version this program reads
std::string ManifestFieldMissing(std::string_view field);
// A field that is not `what`: one of the texts below.
std::string ManifestFieldWrong(std::string_view field, std::string_view what);
std::string ManifestWholeNumber(std::int64_t first, std::int64_t last);
inline constexpr char kManifestNumber[] = "a finite number";
std::string ManifestText(std::size_t longest);
std::string ManifestChoice(std::initializer_list<std::string_view> choices);
inline constexpr char kManifestFlag[] = "true or false";
inline constexpr char kManifestObject[] = "an object";
std::string ManifestNumbers(std::size_t count);
inline constexpr char kManifestScaleOrder[] = "a number above \"least\"";
std::string ManifestBlocksNotOfMap(int width, int height, int columns, int rows,
                                   std::string_view edge);

}  // namespace heightconv::messages
