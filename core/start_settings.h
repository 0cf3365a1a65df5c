#pragma once

#include <cstdint>

namespace heightconv {

// The settings the window starts with, which the command line takes when a command is given
// none: the height modifier and the raw base as the numbers of the window's boxes, the bytes of
// the header's first word as the texts of its fields (BuildHeader reads texts).
inline constexpr std::int32_t kStartModifier = 18;
inline constexpr std::int32_t kStartRawBase = -8192;
inline constexpr char kStartFirstByte[] = "22";
inline constexpr char kStartSecondByte[] = "23";

}  // namespace heightconv
