#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "blocks/block_messages.h"
#include "core/messages.h"
#include "maps/map_messages.h"

// The command line's own texts: those of its commands' refusals and notes, and the words it adds
// to the libraries' failures, which name its options. The libraries' texts are in their
// messages.h, in the same namespace.
namespace heightconv::messages {

// --- the commands (shown after the name of the file they concern) ------------------------------
inline constexpr char kSamplesNotLevels[] =
    "A 16-bit grey PNG holds raw samples, not picture levels";
inline constexpr char kUnusualHeaderTail[] =
    "The header's words 1..8 are not those a conversion writes";
std::string LowerHeightNotFromUpper(int x, int y, int lower_height, int offset);
// What a setting that would gives back: the file refused, or every block of a map with it.
inline constexpr char kThisFile[] = "this file";
inline constexpr char kTheseBlocks[] = "these blocks";
// `working_base`, when there is one, is a raw base that gives every height of `whole`.
std::string UpperHeightNotFromBase(int x, int y, int upper_height, std::int32_t base,
                                   int largest_quotient, std::optional<int> working_base,
                                   std::string_view whole = kThisFile);
std::string CannotMakeFolder(std::string_view reason);
// OUTDIR, or a folder on its way, is a file.
std::string FolderIsAFile(std::string_view file);
// The folder an output goes into is missing, or a part of its path is a file.
std::string OutputFolderMissing(std::string_view folder);
std::string OutputFolderIsAFile(std::string_view file);
std::string OutputIsInput(std::string_view input);
std::string OutputIsBlock(std::string_view block);
inline constexpr char kStandardInputTooLarge[] = "File too large";
std::string UnusableOutputExtension(std::string_view extension, std::string_view accepted);

// --- maps put together from their blocks (mosaic and preview) ----------------------------------
std::string NoBlockFiles(std::string_view pattern);
// `first` holds the first missing blocks, in rows from the top: bx, by and the file's name.
std::string MissingBlocks(std::int64_t missing, std::int64_t total,
                          const std::vector<std::tuple<int, int, std::string>>& first);
// `working_modifier`, when there is one, is a height modifier that gives every height of
// `whole`.
std::string UpperHeightNotFromModifier(int x, int y, int upper_height, std::int32_t modifier,
                                       int least_level, int greatest_level,
                                       std::optional<int> working_modifier,
                                       std::string_view whole = kThisFile);

// --- manifests of blocks ------------------------------------------------------------------------
// The blocks in a folder that its manifest does not describe.
std::string BlockBeyondManifest(int columns, int rows, std::string_view block_file, int bx, int by);
std::string RuleFromManifest(std::string_view refusal, std::string_view manifest);

// --- notes: not failures, said on stderr after the file's name ----------------------------------
std::string RawFileLargerThanBlock(std::int64_t size, std::int64_t used);
std::string PictureLargerThanBlock(int width, int height);
std::string HeaderNeedsByteOptions(int first_byte, int second_byte);
std::string BlockHeadersDiffer(int bx, int by, int first_bx, int first_by);
std::string ManifestUsed(std::string_view settings);

// --- what the command line adds to the libraries' failures: the options that get past them -----
// (cli/option_advice.h says which goes with which failure)
inline constexpr char kNameTheKind[] = ", or name the kind with --format";
inline constexpr char kCropOrPad[] =
    "; --edge crop leaves the partial blocks out, --edge pad fills them with 0";
inline constexpr char kOpenAsAnyRaster[] = " (with --format gdal)";
inline constexpr char kLeaveTheBandOut[] = " (leave --band out)";
inline constexpr char kTrustLiftsTheBound[] =
    " (--trust-raster lifts the bound, for a file you trust)";
inline constexpr char kTrustReadsIt[] = " (--trust-raster reads it, for a file you trust)";
inline constexpr char kStandardInputNeedsDriver[] =
    " (On standard input GDAL knows a raster by its contents only: name the driver of one it "
    "knows by its name, such as --format gdal:SRTMHGT for an SRTM tile)";
inline constexpr char kScaleIsForSamples[] =
    ": --scale and --nodata-sample are for 16-bit samples and elevations";
inline constexpr char kFillVoidsIsForElevations[] = ": --fill-voids is for elevations";
// GDAL found a file of `kind` (its driver's name) under a name whose extension opens only
// `driver`'s: a hint after RasterNotOpened.
std::string RasterOfAnotherKindOrFormat(std::string_view kind, std::string_view extension,
                                        std::string_view driver);
// The refusals that the command line words whole, naming --scale and --size with the values
// the library found.
std::string RasterNeedsScaleOption(std::string_view data_type,
                                   std::optional<std::pair<double, double>> range,
                                   RangeSource source, bool single_precision);
inline constexpr char kAutoScaleWithoutValuesOption[] =
    "Every cell is nodata, so --scale auto finds no range: give --scale LEAST GREATEST";
std::string AutoScaleOfOneValueOption(double value, bool single_precision);
std::string RawMapSizeOption(std::int64_t actual, int width, int height, std::int64_t expected);

}  // namespace heightconv::messages
