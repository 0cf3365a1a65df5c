#pragma once

#include <string>

#include "core/height_store.h"

namespace heightconv {

inline constexpr std::size_t kRawHeightFileSize = 2 * kCellCount;  // 131,072 bytes

// Reads the first 131,072 bytes of an existing file as 65,536 little-endian samples into
// samples[k / 256][k % 256]; later bytes are ignored. A shorter file stores every whole sample
// it holds and then fails with messages::kReadBeyondEnd.
void ReadRawHeightFile(SampleGrid& samples, const std::string& path);

}  // namespace heightconv
