#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/messages.h"

// The texts with which reading and writing whole maps fails, in the maps' own words: none names
// an option of the command line, which adds its own (cli/option_advice.h) to the failures of
// map_failures.h. The core's texts are in core/messages.h, in the same namespace.
namespace heightconv::messages {

// --- PNG pictures -------------------------------------------------------------------------------
inline constexpr char kPngNotValid[] = "PNG image is not valid";
inline constexpr char kPngTooLarge[] = "PNG image is too large";
inline constexpr char kPngEndsEarly[] = "PNG image data ends early: the file is cut short";
inline constexpr char kPngSixteenBitColour[] =
    "A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or as "
    "8-bit for picture levels";
std::string PngNotValid(std::string_view detail);
std::string PngCannotEncode(std::string_view detail);

// --- maps read and written ----------------------------------------------------------------------
std::string UnusableExtension(std::string_view extension, std::string_view accepted);
std::string RawMapSize(std::int64_t actual, int width, int height, std::int64_t expected);
std::string BitmapFileTooLarge(std::int64_t bytes, std::int64_t largest);
std::string GdalCannotWrite(std::string_view detail);
// --co NAME=VALUE that GDAL's GTiff driver has no option for, or that would write a file beside
// the GeoTIFF, or whose value it refuses (`detail`, its words).
std::string CreationOptionUnknown(std::string_view name);
std::string CreationOptionMakesSideFile(std::string_view name);
std::string CreationOptionRefused(std::string_view name, std::string_view value,
                                  std::string_view detail);
std::string GdalModuleNotLoaded(std::string_view reason);  // the system's reason
inline constexpr char kGdalNotBuiltIn[] = "this build of heightconv-cli has no GDAL";
// The module at `path` was built for another program: `module_version` empty when it does not say.
std::string GdalModuleOfAnotherBuild(std::string_view path, std::string_view module_version,
                                     int module_interface, std::string_view program_version,
                                     int program_interface);

// --- rasters read through GDAL, and scaled samples ----------------------------------------------
std::string RasterNotOpened(std::string_view reason);  // GDAL's own reason
std::string RasterNotRead(std::string_view reason);
inline constexpr char kHgtNameHint[] =
    " (GDAL knows a .hgt tile by its SRTM name, such as N45E006.hgt)";
std::string GdalDriverUnknown(std::string_view driver);
inline constexpr char kNoReasonGiven[] = "no reason given";
inline constexpr char kRasterWithoutBand[] = "It holds no raster band";
// A container whose rasters GDAL opens by the names of its subdatasets.
std::string RasterInSubdatasets(std::string_view first_name);
std::string RasterBandMissing(int band, int band_count);
std::string RasterSizeRefused(int width, int height, int largest_side);
inline constexpr char kRasterChanged[] = "The file changed while it was read";
std::string RasterValuesNotHeights(std::string_view data_type);
// Where the range that a refusal names comes from: never the whole raster, which may be
// too large to read for a message.
enum class RangeSource {
    StoredStatistics,  // GDAL's statistics stored with the raster
    FirstBlock,        // the raster's first 256 x 256 block, which convert converts
};
// Where a range comes from, as a refusal says it before the range: "in its first 256 × 256
// block, ".
std::string RangeFoundIn(RangeSource source);
// `range`, when there is one, holds the least and greatest valid values; with
// `single_precision` (Float32 values) they are shown as the shortest text of the same float.
std::string RasterNeedsScale(std::string_view data_type,
                             std::optional<std::pair<double, double>> range, RangeSource source,
                             bool single_precision = false);
inline constexpr char kLevelsNotSamples[] =
    "It holds 8-bit picture levels, which the picture rule converts";
inline constexpr char kAutoScaleWithoutValues[] =
    "Every cell is nodata, so no range of its values is found";
std::string AutoScaleOfOneValue(double value, bool single_precision = false);
inline constexpr char kCrsNotRead[] = "The coordinate system is not a WKT text that GDAL reads";

// --- rasters as untrusted input: what GDAL is not let to do -------------------------------------
inline constexpr char kNoNetwork[] =
    "Rasters are read from this machine's files only, never over "
    "the network";
// GDAL found a file of `kind` (its driver's name) under a name whose extension opens only
// `driver`'s: a hint after RasterNotOpened.
std::string RasterOfAnotherKind(std::string_view kind, std::string_view extension,
                                std::string_view driver);
std::string RasterBlockTooLarge(int block_width, int block_height, int bands_together,
                                std::int64_t bytes, std::int64_t most_bytes);
// The one driver asked for is one whose files name other files, which it reads as pixels.
std::string DriverNamesOtherFiles(std::string_view driver);
// A VRT's source refused: `vrt` is the VRT below the file named that names it, or "" for that
// file itself; `reason` one of those that follow.
std::string VrtSourceRefused(std::string_view vrt, std::string_view source,
                             std::string_view reason);
inline constexpr char kVrtRawBand[] =
    "It is read as a raw band, which takes any file's bytes for heights";
inline constexpr char kVrtSourceOnTheNetwork[] =
    "It is on the network (a URL or a network file system), which no raster is read from";
inline constexpr char kVrtSourceNotLocal[] =
    "It is not a file but a GDAL driver's connection or syntax, another of GDAL's virtual file "
    "systems, or XML in place of a name";
inline constexpr char kVrtSourceNotAFile[] =
    "It is not a regular file but a folder, a FIFO, a device or a socket";
inline constexpr char kVrtSourceSystemFile[] =
    "It is one of the system's own files (under /proc, /sys or /dev), not a raster";
std::string VrtSourceExtension(std::string_view extension);
std::string VrtSourceNotOpened(std::string_view driver, std::string_view reason);
std::string VrtTooLarge(std::int64_t most_bytes);
std::string VrtTooDeep(int most_depth);
std::string VrtTooManySources(int most_sources);

}  // namespace heightconv::messages
