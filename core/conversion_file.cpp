#include "core/conversion_file.h"

#include <array>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"

namespace heightconv {
namespace {

std::byte* PutHeader(const HeightStore& store, std::byte* out) {
    for (const std::uint16_t word : store.HeaderWords)
        out = PutWord(out, word);
    return out;
}

// Encodes `count` cells from index `first`. The casts to unsigned keep the bit pattern of negative
// heights, so -32 is stored as 0xFFE0 and comes back as -32 when parsed.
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
    WriteConversionFile(store, path, WriteMode::InPlace);
}

void WriteConversionFile(const HeightStore& store, const std::string& path, WriteMode mode) {
    OutputFile file(path, mode);
    // The room for the header is used by the first chunk alone: it writes 18 + 98,304 bytes, and
    // the three after it start at the front of the buffer and write 98,304 each.
    std::array<std::byte, kHeaderBytes + kRecordBytes * kCellsPerChunk> buffer;
    std::byte* out = PutHeader(store, buffer.data());
    for (int first = 0; first < kCellCount; first += kCellsPerChunk) {
        out = PutCells(store, first, kCellsPerChunk, out);
        file.Write(std::span(buffer.data(), out), kWordBytes);
        out = buffer.data();
    }
    file.Close();
}

void ReadConversionFile(const std::string& path, HeightStore& store) {
    // One byte more than a conversion file holds tells a longer file from an exact one.
    std::vector<std::byte> bytes(kConversionFileSize + 1);
    InputFile file(path);
    // A regular file says how long it is, which a longer one's message gives.
    if (file.IsRegular() && file.Size() != static_cast<std::int64_t>(kConversionFileSize))
        throw Error(messages::ConversionFileSize(static_cast<std::size_t>(file.Size()),
                                                 kConversionFileSize));
    const std::size_t length = file.ReadUpTo(bytes);
    file.Close();
    if (length > kConversionFileSize)
        throw Error(messages::ConversionFileLongerThan(kConversionFileSize));
    ParseConversionFile(std::span(bytes.data(), length), store);
}

void ParseConversionFile(std::span<const std::byte> bytes, HeightStore& store) {
    if (bytes.size() != kConversionFileSize)
        throw Error(messages::ConversionFileSize(bytes.size(), kConversionFileSize));
    const std::byte* records = bytes.data() + kHeaderBytes;
    // A pass of its own, so that a bad record near the end cannot leave the store half
    // overwritten. Index 259 is reported as x 3, y 1.
    for (int i = 0; i < kCellCount; ++i) {
        if (const std::uint16_t first = GetWord(records + i * kRecordBytes)) {
            throw Error(messages::ConversionFileRecord(i % kBlockSize, i / kBlockSize, first));
        }
    }
    for (int w = 0; w < kHeaderWordCount; ++w)
        store.HeaderWords[w] = GetWord(bytes.data() + kWordBytes * w);
    for (int i = 0; i < kCellCount; ++i) {
        const std::byte* record = records + i * kRecordBytes;
        store.UpperHeights[i] = static_cast<std::int16_t>(GetWord(record + 2));
        store.LowerHeights[i] = static_cast<std::int16_t>(GetWord(record + 4));
    }
}

}  // namespace heightconv
