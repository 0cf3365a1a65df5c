#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/height_store.h"
#include "core/little_endian.h"

namespace heightconv {

// The header's 9 words, then per cell a record of three words: 0, upper, lower.
inline constexpr std::size_t kHeaderBytes = kWordBytes * kHeaderWordCount;
inline constexpr std::size_t kRecordBytes = 3 * kWordBytes;
inline constexpr std::size_t kConversionFileSize = kHeaderBytes + kCellCount * kRecordBytes;
static_assert(kConversionFileSize == 393'234);

// The conversion file's bytes: the 9 header words, then per cell 0, upper, lower; little-endian.
std::vector<std::byte> ConversionFileBytes(const HeightStore& store);

// Creates or empties the file at `path` and writes the conversion file into it.
void WriteConversionFile(const HeightStore& store, const std::string& path);
// The same, written the way `mode` says.
void WriteConversionFile(const HeightStore& store, const std::string& path, WriteMode mode);

// Reads a conversion file back into the store's header and planes, leaving the rest alone.
// Throws Error, before changing the store, when the file's size is not kConversionFileSize or a
// record's first word is not 0.
void ReadConversionFile(const std::string& path, HeightStore& store);
// The same from the file's bytes, already read.
void ParseConversionFile(std::span<const std::byte> bytes, HeightStore& store);

}  // namespace heightconv
