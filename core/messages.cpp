#include "core/messages.h"

#include <array>
#include <charconv>

namespace heightconv::messages {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string Place(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string MapSize(int width, int height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

std::string NumberText(double value, bool single_precision) {
    std::array<char, 32> text{};
    const auto end =
        single_precision
            ? std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value)).ptr
            : std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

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

// The dot is added here, so `extension` comes without one; an empty extension shows as "(.)".
std::string UnknownPictureExtension(std::string_view extension) {
    return "Unknown picture file extension (." + std::string(extension) + ")";
}

std::string CannotOpenPicture(std::string_view full_path, std::string_view reason) {
    return "Cannot open file " + Quoted(full_path) + ". " + std::string(reason);
}

}  // namespace heightconv::messages
