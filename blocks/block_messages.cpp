#include "blocks/block_messages.h"

namespace heightconv::messages {
namespace {

constexpr char kNotAValidManifest[] = "Not a valid manifest of blocks: ";

}  // namespace

std::string MapNotWholeBlocks(int width, int height, std::string_view overshoot) {
    return "The map is " + MapSize(width, height) +
           ", which is not a whole number of 256 × 256 blocks: " + std::string(overshoot);
}

std::string MapHoldsNoBlock(int width, int height) {
    return "The map is " + MapSize(width, height) + ", which holds no whole 256 × 256 block";
}

std::string BlockName(int bx, int by) {
    return "block " + Place(bx, by);
}

std::string BlockBeyondLargestMap(int bx, int by, int largest_side) {
    return "Its " + BlockName(bx, by) + " lies beyond the largest map, " +
           MapSize(largest_side, largest_side) + " cells";
}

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

}  // namespace heightconv::messages
