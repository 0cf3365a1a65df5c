#include "core/messages.h"

#include <array>
#include <charconv>

namespace heightconv::messages {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string Place(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string MapSize(int width, int height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

// Bytes in whole MiB, rounded up.
std::string MebibyteText(std::int64_t bytes) {
    constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;
    return std::to_string((bytes + kMebibyte - 1) / kMebibyte) + " MiB";
}

// The shortest text that reads back as the same double, so that a range can be typed back; for
// a value that is a float, the shortest that reads back as the same float (4810.2, not
// 4810.2001953125).
std::string NumberText(double value, bool single_precision = false) {
    std::array<char, 32> text{};
    const auto end =
        single_precision
            ? std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value)).ptr
            : std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// A range that holds a flat map's one value at an end, so that it stays flat.
std::string FlatExample(double value, bool single_precision) {
    const std::string text = NumberText(value, single_precision);
    return value > 0 ? "0 " + text : value < 0 ? text + " 0" : "0 1";
}

}  // namespace

std::string IoError(int error_number) {
    return "I/O error " + std::to_string(error_number);
}

std::string NotAnInteger(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string ConversionFileSize(std::size_t actual, std::size_t expected) {
    return "Not a conversion file: it holds " + std::to_string(actual) + " bytes instead of " +
           std::to_string(expected);
}

std::string ConversionFileLongerThan(std::size_t expected) {
    return "Not a conversion file: it holds more than " + std::to_string(expected) +
           " bytes instead of " + std::to_string(expected);
}

std::string ConversionFileRecord(int x, int y, unsigned first_word) {
    return "Not a conversion file: the record of cell " + Place(x, y) + " starts with " +
           std::to_string(first_word) + " instead of 0";
}

std::string UnknownPictureExtension(std::string_view extension) {
    return "Unknown picture file extension (." + std::string(extension) + ")";
}

std::string CannotOpenPicture(std::string_view full_path, std::string_view reason) {
    return "Cannot open file " + Quoted(full_path) + ". " + std::string(reason);
}

std::string PngNotValid(std::string_view detail) {
    return std::string(kPngNotValid) + " (" + std::string(detail) + ")";
}

std::string PngCannotEncode(std::string_view detail) {
    return "Cannot encode the PNG image (" + std::string(detail) + ")";
}

std::string UnusableExtension(std::string_view extension, std::string_view accepted) {
    const std::string named = extension.empty() ? "a file without an extension"
                                                : "the extension " + std::string(extension);
    return "Cannot use " + named + ": use " + std::string(accepted) +
           ", or name the kind with --format";
}

std::string LowerHeightNotFromUpper(int x, int y, int lower_height, int offset) {
    return "Cell " + Place(x, y) + " has lower height " + std::to_string(lower_height) +
           ", not its upper height less " + std::to_string(offset) + ", which no conversion makes";
}

std::string UpperHeightNotFromBase(int x, int y, int upper_height, std::int32_t base,
                                   int largest_quotient, std::optional<int> working_base,
                                   std::string_view whole) {
    return "Cell " + Place(x, y) + " has upper height " + std::to_string(upper_height) +
           ", which raw base " + std::to_string(base) + " cannot give (base + 8 × q with q in 0.." +
           std::to_string(largest_quotient) + "); " +
           (working_base ? "raw base " + std::to_string(*working_base) + " would"
                         : "no raw base gives every height of " + std::string(whole));
}

std::string RawMapSize(std::int64_t actual, int width, int height, std::int64_t expected) {
    return "The file holds " + std::to_string(actual) + " bytes, but --size " +
           std::to_string(width) + "x" + std::to_string(height) + " needs " +
           std::to_string(expected) + " (" + MapSize(width, height) + " samples of 2 bytes)";
}

std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot) {
    return "The map is " + MapSize(width, height) +
           ", which is not a whole number of 256 × 256 blocks: " + std::string(overshoot) +
           "; --edge crop leaves the partial blocks out, --edge pad fills them with 0";
}

std::string MapHoldsNoBlock(int width, int height) {
    return "The map is " + MapSize(width, height) + ", which holds no whole 256 × 256 block";
}

std::string CannotMakeFolder(std::string_view reason) {
    return "Cannot make the folder: " + std::string(reason);
}

std::string FolderIsAFile(std::string_view file) {
    return CannotMakeFolder(Quoted(file) +
                            " is a file; give another OUTDIR, or move the file away");
}

std::string OutputFolderMissing(std::string_view folder) {
    return "The folder " + Quoted(folder) + " does not exist: make it first, or choose another";
}

std::string OutputFolderIsAFile(std::string_view file) {
    return Quoted(file) + " is a file, not a folder: choose another place for the output";
}

std::string OutputIsInput(std::string_view input) {
    return "This is the input file " + Quoted(input) +
           ", which the output would replace: choose another name";
}

std::string OutputIsBlock(std::string_view block) {
    return "This is the block file " + Quoted(block) +
           ", one of those the output is made of, which it would replace: choose another name";
}

std::string BlockName(int bx, int by) {
    return "block " + Place(bx, by);
}

std::string RasterNotOpened(std::string_view reason) {
    return "GDAL cannot open it: " + std::string(reason);
}

std::string GdalDriverUnknown(std::string_view driver) {
    return "GDAL has no raster driver named " + std::string(driver) +
           ": gdalinfo --formats lists those it has";
}

std::string RasterNotRead(std::string_view reason) {
    return "GDAL cannot read it: " + std::string(reason);
}

std::string RasterInSubdatasets(std::string_view first_name) {
    return std::string(kRasterWithoutBand) +
           " of its own: GDAL opens its rasters by name, such as " + std::string(first_name) +
           " (with --format gdal)";
}

std::string RasterBandMissing(int band, int band_count) {
    const std::string start = "It has no band " + std::to_string(band) + ": ";
    if (band_count == 1)
        return start + "it has one band only (leave --band out)";
    return start + "its bands are 1 to " + std::to_string(band_count);
}

std::string RasterSizeRefused(int width, int height, int largest_side) {
    return "The raster is " + MapSize(width, height) + " cells: its sides must be 1 to " +
           std::to_string(largest_side);
}

std::string RasterValuesNotHeights(std::string_view data_type) {
    return "Its values are " + std::string(data_type) + ", complex numbers, which are no heights";
}

std::string RasterNeedsScale(std::string_view data_type,
                             std::optional<std::pair<double, double>> range, RangeSource source,
                             bool single_precision) {
    const std::string start = "A raster of " + std::string(data_type) +
                              " values needs --scale LEAST GREATEST to make 16-bit samples: ";
    const bool stored = source == RangeSource::StoredStatistics;
    const std::string where =
        stored ? "GDAL's statistics stored with it say " : "in its first 256 × 256 block, ";
    if (!range) {
        return start +
               "every cell of its first 256 × 256 block is nodata, so only --scale auto, "
               "which reads the whole raster, or its own range will do";
    }
    if (range->first == range->second) {
        const double value = range->first;
        return start + where + "every valid cell is " + NumberText(value, single_precision) +
               ", for example --scale " + FlatExample(value, single_precision);
    }
    const std::string least = NumberText(range->first, single_precision);
    const std::string greatest = NumberText(range->second, single_precision);
    return start + where + "its values go from " + least + " to " + greatest +
           ", for example --scale " + least + " " + greatest +
           (stored ? " (or --scale auto)" : " (or --scale auto, which reads the whole raster)");
}

std::string AutoScaleOfOneValue(double value, bool single_precision) {
    return "Every valid cell is " + NumberText(value, single_precision) +
           ", so --scale auto finds no range: give --scale LEAST GREATEST with LEAST below "
           "GREATEST, for example --scale " +
           FlatExample(value, single_precision);
}

std::string UnusableOutputExtension(std::string_view extension, std::string_view accepted) {
    const std::string named = extension.empty() ? "a file without an extension"
                                                : "the extension " + std::string(extension);
    return "Cannot write " + named + ": use " + std::string(accepted);
}

std::string NoBlockFiles(std::string_view pattern) {
    return "No block file in it: no name fits the pattern " + Quoted(pattern) +
           " (--name gives another)";
}

std::string MissingBlocks(std::int64_t missing, std::int64_t total,
                          const std::vector<std::tuple<int, int, std::string>>& first) {
    std::string text =
        "Missing " + std::to_string(missing) + " of " + std::to_string(total) + " blocks: ";
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& [bx, by, name] = first[i];
        text += (i == 0 ? "" : ", ") + BlockName(bx, by) + " (no " + name + ")";
    }
    const auto more = missing - static_cast<std::int64_t>(first.size());
    if (more > 0)
        text += " and " + std::to_string(more) + " more";
    return text + "; --fill N fills them";
}

std::string BlockBeyondLargestMap(int bx, int by, int largest_side) {
    return "Its " + BlockName(bx, by) + " lies beyond the largest map, " +
           MapSize(largest_side, largest_side) + " cells";
}

std::string UpperHeightNotFromModifier(int x, int y, int upper_height, std::int32_t modifier,
                                       int least_level, int greatest_level,
                                       std::optional<int> working_modifier,
                                       std::string_view whole) {
    return "Cell " + Place(x, y) + " has upper height " + std::to_string(upper_height) +
           ", which height modifier " + std::to_string(modifier) +
           " cannot give ((level - 256) × modifier with a whole level " +
           std::to_string(least_level) + ".." + std::to_string(greatest_level) + "); " +
           (working_modifier ? "height modifier " + std::to_string(*working_modifier) + " would"
                             : "no height modifier gives every height of " + std::string(whole));
}

std::string BitmapFileTooLarge(std::int64_t bytes, std::int64_t largest) {
    return "The bitmap would take " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(largest) + " a bitmap file can hold";
}

std::string GdalCannotWrite(std::string_view detail) {
    return "GDAL cannot write the file (" + std::string(detail) + ")";
}

std::string GdalModuleNotLoaded(std::string_view reason) {
    return "Rasters are read and written through GDAL, whose part of the program cannot be "
           "loaded: " +
           std::string(reason);
}

std::string GdalModuleOfAnotherBuild(std::string_view path, std::string_view module_version,
                                     int module_interface, std::string_view program_version,
                                     int program_interface) {
    const std::string built = module_version.empty()
                                  ? std::string("an older heightconv")
                                  : "heightconv " + std::string(module_version) + " (interface " +
                                        std::to_string(module_interface) + ")";
    return std::string(path) + " was built for " + built + ", not for this heightconv " +
           std::string(program_version) + " (interface " + std::to_string(program_interface) +
           "); install heightconv again so that the two match";
}

std::string RasterOfAnotherKind(std::string_view kind, std::string_view extension,
                                std::string_view driver) {
    return " (GDAL finds a " + std::string(kind) + " file, but a name ending in " +
           std::string(extension) + " is read only by GDAL's " + std::string(driver) +
           " driver: --format gdal reads a raster of another kind)";
}

std::string RasterBlockTooLarge(int block_width, int block_height, int bands_together,
                                std::int64_t bytes, std::int64_t most_bytes) {
    const std::string bands =
        bands_together > 1
            ? " of all its " + std::to_string(bands_together) +
                  " bands together (they are interleaved pixel by pixel, so one band is not read "
                  "without the others)"
            : "";
    return "Its blocks of " + MapSize(block_width, block_height) + " cells" + bands + " take " +
           MebibyteText(bytes) + " to decode, more than the " + MebibyteText(most_bytes) +
           " a raster may take (--trust-raster lifts the bound, for a file you trust)";
}

std::string VrtSourceRefused(std::string_view vrt, std::string_view source, std::string_view reason,
                             bool trust_reads_it) {
    const std::string named =
        vrt.empty() ? "Its source " + Quoted(source)
                    : "The source " + Quoted(source) + " of its source " + Quoted(vrt);
    return named + " is refused: " + std::string(reason) +
           (trust_reads_it ? " (--trust-raster reads it, for a file you trust)" : "");
}

std::string VrtSourceExtension(std::string_view extension) {
    const std::string named = extension.empty()
                                  ? "It has no extension"
                                  : "Its extension " + std::string(extension) + " is none";
    return named +
           " of those that name the one driver a source is read with: .tif, .tiff, "
           ".hgt, .asc or .vrt";
}

std::string VrtSourceNotOpened(std::string_view driver, std::string_view reason) {
    return "GDAL's " + std::string(driver) +
           " driver, which its extension names, cannot open it: " + std::string(reason);
}

std::string DriverNamesOtherFiles(std::string_view driver) {
    return "GDAL's " + std::string(driver) +
           " driver reads files that its files name, which a downloaded file must not make it "
           "do (--trust-raster reads it, for a file you trust)";
}

std::string VrtTooLarge(std::int64_t most_bytes) {
    return "The VRT is larger than the " + std::to_string(most_bytes) + " bytes a VRT may have";
}

std::string VrtTooDeep(int most_depth) {
    return "It is a VRT more than " + std::to_string(most_depth) + " VRTs deep";
}

std::string VrtTooManySources(int most_sources) {
    return "The VRTs name more than " + std::to_string(most_sources) + " sources";
}

std::string RawFileLargerThanBlock(std::int64_t size, std::int64_t used) {
    return "Only the first " + std::to_string(used) + " of its " + std::to_string(size) +
           " bytes are used (one 256 × 256 block); heightconv-cli tiles converts a whole map";
}

std::string PictureLargerThanBlock(int width, int height) {
    return "Only the top-left 256 × 256 of its " + MapSize(width, height) +
           " pixels are used; heightconv-cli tiles converts a whole map";
}

std::string HeaderNeedsByteOptions(int first_byte, int second_byte) {
    return "To convert back, add --first-byte " + std::to_string(first_byte) + " --second-byte " +
           std::to_string(second_byte);
}

std::string BlockHeadersDiffer(int bx, int by, int first_bx, int first_by) {
    return "The header of " + BlockName(bx, by) + " differs from that of " +
           BlockName(first_bx, first_by) +
           ": no one --first-byte and --second-byte give every block back";
}

std::string ManifestUsed(std::string_view settings) {
    return "The blocks' settings from this manifest: " + std::string(settings);
}

namespace {

constexpr char kNotAValidManifest[] = "Not a valid manifest of blocks: ";

}  // namespace

std::string ManifestTooLarge(std::int64_t largest) {
    return "Not a manifest of blocks: it holds more than " + std::to_string(largest) + " bytes";
}

std::string ManifestNotJson(int line, int column) {
    return "Not a manifest of blocks: not JSON at line " + std::to_string(line) + ", column " +
           std::to_string(column);
}

std::string ManifestOfOtherVersion(int version) {
    return "A manifest of blocks of another version: this program reads " +
           Quoted("heightconvBlocks") + ": " + std::to_string(version);
}

std::string ManifestFieldMissing(std::string_view field) {
    return kNotAValidManifest + std::string("it has no ") + Quoted(field);
}

std::string ManifestFieldWrong(std::string_view field, std::string_view what) {
    return kNotAValidManifest + Quoted(field) + " is not " + std::string(what);
}

std::string ManifestWholeNumber(std::int64_t first, std::int64_t last) {
    return "a whole number from " + std::to_string(first) + " to " + std::to_string(last);
}

std::string ManifestText(std::size_t longest) {
    return "a text of at most " + std::to_string(longest) + " bytes";
}

std::string ManifestChoice(std::initializer_list<std::string_view> choices) {
    std::string text;
    std::size_t index = 0;
    for (const std::string_view choice : choices) {
        const bool last = ++index == choices.size();
        text += (text.empty() ? "" : last ? " or " : ", ") + Quoted(choice);
    }
    return text;
}

std::string ManifestNumbers(std::size_t count) {
    return "a list of " + std::to_string(count) + " finite numbers";
}

std::string ManifestBlocksNotOfMap(int width, int height, int columns, int rows,
                                   std::string_view edge) {
    return kNotAValidManifest + std::string("a map of ") + MapSize(width, height) +
           " cells does not make " + MapSize(columns, rows) + " blocks with --edge " +
           std::string(edge);
}

std::string BlockBeyondManifest(int columns, int rows, std::string_view block_file, int bx,
                                int by) {
    return "It says the map is " + MapSize(columns, rows) + " blocks, but " +
           std::string(block_file) + " is " + BlockName(bx, by) +
           " (--size gives the map another size)";
}

std::string RuleFromManifest(std::string_view refusal, std::string_view manifest) {
    return std::string(refusal) + " (the setting of " + std::string(manifest) + ")";
}

}  // namespace heightconv::messages
