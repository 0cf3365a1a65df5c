#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// Every text with which a command of either program fails: the window shows it in its error
// display, heightconv-cli on standard error. Texts that name a value are functions.
namespace heightconv::messages {

// --- files --------------------------------------------------------------------------------------
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kInvalidFilename[] = "Invalid filename";
inline constexpr char kTooManyOpenFiles[] = "Too many open files";
inline constexpr char kFileAccessDenied[] = "File access denied";
inline constexpr char kReadBeyondEnd[] = "Read beyond end of file";
inline constexpr char kDiskFull[] = "Disk full";
std::string IoError(int error_number);  // any other system error

// --- settings -----------------------------------------------------------------------------------
std::string NotAnInteger(std::string_view text);

// --- conversion files read back -----------------------------------------------------------------
std::string ConversionFileSize(std::size_t actual, std::size_t expected);
std::string ConversionFileRecord(int x, int y, unsigned first_word);

// --- pictures -----------------------------------------------------------------------------------
inline constexpr char kNotABitmap[] = "Can only modify an image if it contains a bitmap";
std::string UnknownPictureExtension(std::string_view extension);
std::string CannotOpenPicture(std::string_view full_path, std::string_view reason);
inline constexpr char kNotARegularFile[] = "Not a regular file";
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kBitmapNotValid[] = "Bitmap image is not valid";
inline constexpr char kBitmapTooLarge[] = "Bitmap image is too large";
inline constexpr char kIconNotValid[] = "Icon image is not valid";
inline constexpr char kIconTooLarge[] = "Icon image is too large";
inline constexpr char kMetafileNotValid[] = "Metafile is not valid";
inline constexpr char kMetafileTooLarge[] = "Metafile is too large";
inline constexpr char kMetafileTooComplex[] = "Metafile is too complex";
inline constexpr char kUnknownPictureFormat[] = "Unknown picture format";

// --- PNG pictures (heightconv-cli) --------------------------------------------------------------
inline constexpr char kPngNotValid[] = "PNG image is not valid";
inline constexpr char kPngTooLarge[] = "PNG image is too large";
inline constexpr char kPngEndsEarly[] = "PNG image data ends early: the file is cut short";
inline constexpr char kPngSixteenBitColour[] =
    "A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or as "
    "8-bit for picture levels";
std::string PngNotValid(std::string_view detail);
std::string PngCannotEncode(std::string_view detail);

// --- heightconv-cli commands (shown after the name of the file they concern) -------------------
std::string UnusableExtension(std::string_view extension, std::string_view accepted);
inline constexpr char kSamplesNotLevels[] =
    "A 16-bit grey PNG holds raw samples, not picture levels";
inline constexpr char kUnusualHeaderTail[] =
    "The header's words 1..8 are not those a conversion writes";
std::string LowerHeightNotFromUpper(int x, int y, int lower_height, int offset);
// `working_base`, when there is one, is a raw base that gives every height of the file.
std::string UpperHeightNotFromBase(int x, int y, int upper_height, std::int32_t base,
                                   int largest_quotient, std::optional<int> working_base);
std::string RawMapSize(std::int64_t actual, int width, int height, std::int64_t expected);
std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot);
std::string MapHoldsNoBlock(int width, int height);
std::string CannotMakeFolder(std::string_view reason);
std::string OutputIsInput(std::string_view input);
inline constexpr char kStandardInputTooLarge[] = "File too large";
std::string BlockName(int bx, int by);  // "block (2, 1)", which a failure names
inline constexpr char kCannotWriteStandardOutput[] = "Cannot write to standard output";
std::string UnusableOutputExtension(std::string_view extension, std::string_view accepted);

// --- maps put together from their blocks (heightconv-cli mosaic and preview) -------------------
inline constexpr char kNotAFolder[] = "Not a folder";
std::string NoBlockFiles(std::string_view pattern);
// `first` holds the first missing blocks, in rows from the top: bx, by and the file's name.
std::string MissingBlocks(std::int64_t missing, std::int64_t total,
                          const std::vector<std::tuple<int, int, std::string>>& first);
std::string BlockBeyondLargestMap(int bx, int by, int largest_side);
// `working_modifier`, when there is one, is a height modifier that gives every height of the
// file.
std::string UpperHeightNotFromModifier(int x, int y, int upper_height, std::int32_t modifier,
                                       int least_level, int greatest_level,
                                       std::optional<int> working_modifier);
std::string BitmapFileTooLarge(std::int64_t bytes, std::int64_t largest);
std::string GdalCannotWrite(std::string_view detail);
std::string GdalModuleNotLoaded(std::string_view reason);  // the system's reason
inline constexpr char kGdalNotBuiltIn[] = "this build of heightconv-cli has no GDAL";

// --- rasters read through GDAL, and scaled samples (heightconv-cli) ----------------------------
std::string RasterNotOpened(std::string_view reason);  // GDAL's own reason
std::string RasterNotRead(std::string_view reason);
inline constexpr char kHgtNameHint[] =
    " (GDAL knows a .hgt tile by its SRTM name, such as N45E006.hgt)";
inline constexpr char kNoReasonGiven[] = "no reason given";
inline constexpr char kRasterWithoutBand[] = "It holds no raster band";
// A container whose rasters GDAL opens by the names of its subdatasets.
std::string RasterInSubdatasets(std::string_view first_name);
std::string RasterBandMissing(int band, int band_count);
std::string RasterSizeRefused(int width, int height, int largest_side);
inline constexpr char kRasterChanged[] = "The file changed while it was read";
std::string RasterValuesNotHeights(std::string_view data_type);
// `range`, when there is one, holds the least and greatest valid values.
std::string RasterNeedsScale(std::string_view data_type,
                             std::optional<std::pair<double, double>> range);
inline constexpr char kLevelsNotScaled[] =
    "It holds 8-bit picture levels, which the picture rule converts: --scale and "
    "--nodata-sample are for 16-bit samples and elevations";
inline constexpr char kAutoScaleWithoutValues[] =
    "Every cell is nodata, so --scale auto finds no range: give --scale LEAST GREATEST";
std::string AutoScaleOfOneValue(double value);

// --- heightconv-cli notes: not failures, said on stderr after the file's name ------------------
std::string RawFileLargerThanBlock(std::int64_t size, std::int64_t used);
std::string PictureLargerThanBlock(int width, int height);
std::string HeaderNeedsByteOptions(int first_byte, int second_byte);
std::string BlockHeadersDiffer(int bx, int by, int first_bx, int first_by);

// --- anywhere -----------------------------------------------------------------------------------
inline constexpr char kOutOfMemory[] = "Out of memory";
inline constexpr char kUnknownFailure[] = "Unknown failure";

}  // namespace heightconv::messages
