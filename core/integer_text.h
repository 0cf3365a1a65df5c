#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace heightconv {

// Reads a whole text as a 32-bit integer: leading spaces, one optional sign, then decimal
// digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and hex digits, nothing after.
// Hex takes up to eight significant digits as a two's-complement pattern ("$FFFFFFFF" is -1).
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// A text field's value; throws Error("'<text>' is not a valid integer value") when invalid.
std::int32_t ReadIntegerField(std::string_view text);

// A spin box's value: its text as an integer, or its minimum when the text is not one.
std::int32_t ReadSpinBoxValue(std::string_view text, std::int32_t min_value);

}  // namespace heightconv
