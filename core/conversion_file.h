#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "height_store.h"

namespace heightconv {

inline constexpr std::size_t kConversionFileSize = 18 + kCellCount * 6;  // 393,234 bytes

// The conversion file's bytes: the 9 header words, then per cell 0, upper, lower; little-endian.
std::vector<std::byte> ConversionFileBytes(const HeightStore& store);

// Creates or empties the file at `path` and writes the conversion file into it.
void WriteConversionFile(const HeightStore& store, const std::string& path);

}  // namespace heightconv
