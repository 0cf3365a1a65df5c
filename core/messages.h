#pragma once

#include <cstdint>
#include <initializer_list>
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
// Of a stream read no further than one byte past a conversion file, whose length is unknown.
std::string ConversionFileLongerThan(std::size_t expected);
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
// What a setting that would gives back: the file refused, or every block of a map with it.
inline constexpr char kThisFile[] = "this file";
inline constexpr char kTheseBlocks[] = "these blocks";
// `working_base`, when there is one, is a raw base that gives every height of `whole`.
std::string UpperHeightNotFromBase(int x, int y, int upper_height, std::int32_t base,
                                   int largest_quotient, std::optional<int> working_base,
                                   std::string_view whole = kThisFile);
std::string RawMapSize(std::int64_t actual, int width, int height, std::int64_t expected);
std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot);
std::string MapHoldsNoBlock(int width, int height);
std::string CannotMakeFolder(std::string_view reason);
// OUTDIR, or a folder on its way, is a file.
std::string FolderIsAFile(std::string_view file);
// The folder an output goes into is missing, or a part of its path is a file.
std::string OutputFolderMissing(std::string_view folder);
std::string OutputFolderIsAFile(std::string_view file);
// --format gdal:DRIVER names a driver whose files name other files, which it reads as pixels.
std::string DriverNamesOtherFiles(std::string_view driver);
inline constexpr char kFolderIsALink[] =
    "One of its folders inside the output folder is a link, which no file is written through";
std::string OutputIsInput(std::string_view input);
std::string OutputIsBlock(std::string_view block);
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
// `working_modifier`, when there is one, is a height modifier that gives every height of
// `whole`.
std::string UpperHeightNotFromModifier(int x, int y, int upper_height, std::int32_t modifier,
                                       int least_level, int greatest_level,
                                       std::optional<int> working_modifier,
                                       std::string_view whole = kThisFile);
std::string BitmapFileTooLarge(std::int64_t bytes, std::int64_t largest);
std::string GdalCannotWrite(std::string_view detail);
std::string GdalModuleNotLoaded(std::string_view reason);  // the system's reason
inline constexpr char kGdalNotBuiltIn[] = "this build of heightconv-cli has no GDAL";
// The module at `path` was built for another program: `module_version` empty when it does not say.
std::string GdalModuleOfAnotherBuild(std::string_view path, std::string_view module_version,
                                     int module_interface, std::string_view program_version,
                                     int program_interface);

// --- rasters read through GDAL, and scaled samples (heightconv-cli) ----------------------------
std::string RasterNotOpened(std::string_view reason);  // GDAL's own reason
std::string RasterNotRead(std::string_view reason);
inline constexpr char kHgtNameHint[] =
    " (GDAL knows a .hgt tile by its SRTM name, such as N45E006.hgt)";
inline constexpr char kStandardInputNeedsDriver[] =
    " (On standard input GDAL knows a raster by its contents only: name the driver of one it "
    "knows by its name, such as --format gdal:SRTMHGT for an SRTM tile)";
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
// `range`, when there is one, holds the least and greatest valid values; with
// `single_precision` (Float32 values) they are shown as the shortest text of the same float.
std::string RasterNeedsScale(std::string_view data_type,
                             std::optional<std::pair<double, double>> range, RangeSource source,
                             bool single_precision = false);
inline constexpr char kLevelsNotScaled[] =
    "It holds 8-bit picture levels, which the picture rule converts: --scale and "
    "--nodata-sample are for 16-bit samples and elevations";
inline constexpr char kAutoScaleWithoutValues[] =
    "Every cell is nodata, so --scale auto finds no range: give --scale LEAST GREATEST";
std::string AutoScaleOfOneValue(double value, bool single_precision = false);

inline constexpr char kLevelsNotFilled[] =
    "It holds 8-bit picture levels, which the picture rule converts: --fill-voids is for "
    "elevations";
inline constexpr char kCrsNotRead[] = "The coordinate system is not a WKT text that GDAL reads";

// --- manifests of blocks (heightconv-cli tiles writes them, mosaic and preview read them) ------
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
// The blocks in a folder that its manifest does not describe.
std::string BlockBeyondManifest(int columns, int rows, std::string_view block_file, int bx, int by);
std::string RuleFromManifest(std::string_view refusal, std::string_view manifest);

// --- rasters as untrusted input: what GDAL is not let to do (heightconv-cli) ------------------
inline constexpr char kNoNetwork[] =
    "Rasters are read from this machine's files only, never over "
    "the network";
// GDAL found a file of `kind` (its driver's name) under a name whose extension opens only
// `driver`'s.
std::string RasterOfAnotherKind(std::string_view kind, std::string_view extension,
                                std::string_view driver);
std::string RasterBlockTooLarge(int block_width, int block_height, int bands_together,
                                std::int64_t bytes, std::int64_t most_bytes);
// A VRT's source refused: `vrt` is the VRT below the file named that names it, or "" for that
// file itself; `reason` one of those that follow; `trust_reads_it` whether --trust-raster
// would have GDAL read it.
std::string VrtSourceRefused(std::string_view vrt, std::string_view source, std::string_view reason,
                             bool trust_reads_it);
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

// --- heightconv-cli notes: not failures, said on stderr after the file's name ------------------
std::string RawFileLargerThanBlock(std::int64_t size, std::int64_t used);
std::string PictureLargerThanBlock(int width, int height);
std::string HeaderNeedsByteOptions(int first_byte, int second_byte);
std::string BlockHeadersDiffer(int bx, int by, int first_bx, int first_by);
std::string ManifestUsed(std::string_view settings);

// --- anywhere -----------------------------------------------------------------------------------
inline constexpr char kOutOfMemory[] = "Out of memory";
inline constexpr char kUnknownFailure[] = "Unknown failure";

}  // namespace heightconv::messages
