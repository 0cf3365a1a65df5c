#include "cli/cli_messages.h"

namespace heightconv::messages {
namespace {

// A range that holds a flat map's one value at an end, so that it stays flat.
std::string FlatExample(double value, bool single_precision) {
    const std::string text = NumberText(value, single_precision);
    return value > 0 ? "0 " + text : value < 0 ? text + " 0" : "0 1";
}

}  // namespace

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

std::string BlockBeyondManifest(int columns, int rows, std::string_view block_file, int bx,
                                int by) {
    return "It says the map is " + MapSize(columns, rows) + " blocks, but " +
           std::string(block_file) + " is " + BlockName(bx, by) +
           " (--size gives the map another size)";
}

std::string RuleFromManifest(std::string_view refusal, std::string_view manifest) {
    return std::string(refusal) + " (the setting of " + std::string(manifest) + ")";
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

std::string RasterOfAnotherKindOrFormat(std::string_view kind, std::string_view extension,
                                        std::string_view driver) {
    return " (GDAL finds a " + std::string(kind) + " file, but a name ending in " +
           std::string(extension) + " is read only by GDAL's " + std::string(driver) +
           " driver: --format gdal reads a raster of another kind)";
}

std::string RasterNeedsScaleOption(std::string_view data_type,
                                   std::optional<std::pair<double, double>> range,
                                   RangeSource source, bool single_precision) {
    const std::string start = "A raster of " + std::string(data_type) +
                              " values needs --scale LEAST GREATEST to make 16-bit samples: ";
    const bool stored = source == RangeSource::StoredStatistics;
    const std::string where = RangeFoundIn(source);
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

std::string AutoScaleOfOneValueOption(double value, bool single_precision) {
    return "Every valid cell is " + NumberText(value, single_precision) +
           ", so --scale auto finds no range: give --scale LEAST GREATEST with LEAST below "
           "GREATEST, for example --scale " +
           FlatExample(value, single_precision);
}

std::string RawMapSizeOption(std::int64_t actual, int width, int height, std::int64_t expected) {
    return "The file holds " + std::to_string(actual) + " bytes, but --size " +
           std::to_string(width) + "x" + std::to_string(height) + " needs " +
           std::to_string(expected) + " (" + MapSize(width, height) + " samples of 2 bytes)";
}

}  // namespace heightconv::messages
