#include "conversion_file.h"

#include <array>
#include <bit>
#include <cstring>

#include "file_io.h"

namespace heightconv {
namespace {

// Stores a word low byte first, whatever the host's byte order.
std::byte* PutWord(std::byte* out, std::uint16_t word) {
    if constexpr (std::endian::native != std::endian::little) {
        word = static_cast<std::uint16_t>(word << 8 | word >> 8);
    }
    std::memcpy(out, &word, sizeof word);
    return out + 2;
}

std::byte* PutHeader(const HeightStore& store, std::byte* out) {
    for (const std::uint16_t word : store.HeaderWords)
        out = PutWord(out, word);
    return out;
}

std::byte* PutCells(const HeightStore& store, int first, int count, std::byte* out) {
    for (int i = first; i < first + count; ++i) {
        out = PutWord(out, 0);
        out = PutWord(out, static_cast<std::uint16_t>(store.UpperHeights[i]));
        out = PutWord(out, static_cast<std::uint16_t>(store.LowerHeights[i]));
    }
    return out;
}

// Records are encoded and written a chunk at a time, which stays in the cache.
constexpr int kCellsPerChunk = 16384;

}  // namespace

std::vector<std::byte> ConversionFileBytes(const HeightStore& store) {
    std::vector<std::byte> bytes(kConversionFileSize);
    PutCells(store, 0, kCellCount, PutHeader(store, bytes.data()));
    return bytes;
}

void WriteConversionFile(const HeightStore& store, const std::string& path) {
    OutputFile file(path);
    std::array<std::byte, 18 + 6 * kCellsPerChunk> buffer;
    std::byte* out = PutHeader(store, buffer.data());
    for (int first = 0; first < kCellCount; first += kCellsPerChunk) {
        out = PutCells(store, first, kCellsPerChunk, out);
        file.Write(std::span(buffer.data(), out), 2);
        out = buffer.data();
    }
    file.Close();
}

}  // namespace heightconv
