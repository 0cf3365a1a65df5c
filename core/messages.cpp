#include "core/messages.h"

namespace heightconv::messages {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string Place(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string MapSize(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string IoError(int error_number) {
    return "I/O error " + std::to_string(error_number);
}

std::string NotAnInteger(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string ConversionFileSize(std::size_t actual, std::size_t expected) {
    // The reader stops one byte past a conversion file, so a longer file is only "more than".
    const std::string size =
        actual > expected ? "more than " + std::to_string(expected) : std::to_string(actual);
    return "Not a conversion file: it holds " + size + " bytes instead of " +
           std::to_string(expected);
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

std::string UnusableExtension(std::string_view path, std::string_view extension,
                              std::string_view accepted) {
    const std::string named =
        extension.empty() ? "no extension" : "the extension " + std::string(extension);
    return "Cannot use " + Quoted(path) + ", which has " + named + ": use " + std::string(accepted);
}

std::string SamplesNotLevels(std::string_view path) {
    return Quoted(path) + " is a 16-bit grey PNG, which holds raw samples, not picture levels";
}

std::string LowerHeightNotFromUpper(int x, int y, int lower_height, int offset) {
    return "Cell " + Place(x, y) + " has lower height " + std::to_string(lower_height) +
           ", not its upper height less " + std::to_string(offset) + ", which no conversion makes";
}

std::string UpperHeightNotFromBase(int x, int y, int upper_height, std::int32_t base,
                                   int largest_quotient) {
    return "Cell " + Place(x, y) + " has upper height " + std::to_string(upper_height) +
           ", which raw base " + std::to_string(base) + " cannot give (base + 8 × q with q in 0.." +
           std::to_string(largest_quotient) + ")";
}

std::string RawMapSize(std::string_view path, std::int64_t actual, int width, int height,
                       std::int64_t expected) {
    return Quoted(path) + " holds " + std::to_string(actual) + " bytes, but --size " +
           std::to_string(width) + "x" + std::to_string(height) + " needs " +
           std::to_string(expected) + " (" + MapSize(width, height) + " samples of 2 bytes)";
}

std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot) {
    return "The map is " + MapSize(width, height) +
           ", which is not a whole number of 256 x 256 blocks: " + std::string(overshoot) +
           "; --edge crop leaves the partial blocks out, --edge pad fills them with 0";
}

std::string MapHoldsNoBlock(int width, int height) {
    return "The map is " + MapSize(width, height) + ", which holds no whole 256 x 256 block";
}

std::string CannotMakeFolder(std::string_view folder, std::string_view reason) {
    return "Cannot make the folder " + Quoted(folder) + ": " + std::string(reason);
}

std::string BlockName(int bx, int by) {
    return "block " + Place(bx, by);
}

}  // namespace heightconv::messages
