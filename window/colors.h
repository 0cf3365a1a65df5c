#pragma once

#include <cstdint>

namespace heightconv {

// A colour value: red in bits 0-7, green in 8-15, blue in 16-23; each part cut to 8 bits.
constexpr std::uint32_t MakeColor(std::int32_t r, std::int32_t g, std::int32_t b) {
    return (static_cast<std::uint32_t>(r) & 0xFFu) | (static_cast<std::uint32_t>(g) & 0xFFu) << 8 |
           (static_cast<std::uint32_t>(b) & 0xFFu) << 16;
}

}  // namespace heightconv
