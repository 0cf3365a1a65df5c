#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The 2-byte words of the conversion file and of raw height files: low byte first, whatever the
// host's byte order.
namespace heightconv {

inline constexpr std::size_t kWordBytes = 2;
// The values a word can hold: every sample, every height.
inline constexpr int kWordValues = 1 << 16;

inline std::uint16_t GetWord(const std::byte* in) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(in[0]) |
                                      std::to_integer<unsigned>(in[1]) << 8);
}

// Stores `word` at `out` and returns the place after it.
inline std::byte* PutWord(std::byte* out, std::uint16_t word) {
    if constexpr (std::endian::native != std::endian::little)
        word = static_cast<std::uint16_t>(word << 8 | word >> 8);
    std::memcpy(out, &word, sizeof word);
    return out + kWordBytes;
}

}  // namespace heightconv
