#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/conversion_file.h"
#include "core/height_store.h"
#include "core/little_endian.h"

namespace heightconv::blocks {

using BlockBytes = std::span<const std::byte, kConversionFileSize>;

// One worker's buffer for block files, read whole.
class BlockFileBuffer {
  public:
    BlockFileBuffer();

    // Reads the file at `path`. Throws Error for a file that cannot be read, is not a regular
    // file (a FIFO could keep the reader waiting forever), or is not kConversionFileSize bytes.
    BlockBytes Read(const std::string& path);

  private:
    // One byte more than a conversion file holds tells a longer file from an exact one.
    std::unique_ptr<std::byte[]> bytes_;
};

// The record of cell `index` (y * 256 + x): the words 0, upper height, lower height.
inline const std::byte* RecordOf(BlockBytes bytes, int index) {
    return bytes.data() + kHeaderBytes + static_cast<std::size_t>(index) * kRecordBytes;
}

inline std::uint16_t UpperHeightWord(BlockBytes bytes, int index) {
    return GetWord(RecordOf(bytes, index) + kWordBytes);
}

}  // namespace heightconv::blocks
