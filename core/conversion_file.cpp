#include "conversion_file.h"

#include "file_io.h"

namespace heightconv {
namespace {

std::byte* PutWord(std::byte* out, std::uint16_t word) {
    out[0] = static_cast<std::byte>(word & 0xFF);
    out[1] = static_cast<std::byte>(word >> 8);
    return out + 2;
}

}  // namespace

std::vector<std::byte> ConversionFileBytes(const HeightStore& store) {
    std::vector<std::byte> bytes(kConversionFileSize);
    std::byte* out = bytes.data();
    for (const std::uint16_t word : store.HeaderWords) out = PutWord(out, word);
    for (int i = 0; i < kCellCount; ++i) {
        out = PutWord(out, 0);
        out = PutWord(out, static_cast<std::uint16_t>(store.UpperHeights[i]));
        out = PutWord(out, static_cast<std::uint16_t>(store.LowerHeights[i]));
    }
    return bytes;
}

void WriteConversionFile(const HeightStore& store, const std::string& path) {
    OutputFile file(path);
    file.Write(ConversionFileBytes(store), 2);
    file.Close();
}

}  // namespace heightconv
