/*
 * Reads the file into a stack buffer in one call, closes it, and only then decodes the words into
 * the grid column by column.
 */
#include "core/raw_height_file.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/error.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "core/messages.h"

namespace heightconv {

void ReadRawHeightFile(SampleGrid& samples, const std::string& path) {
    std::array<std::byte, kRawHeightFileSize> bytes;
    InputFile file(path);
    const std::size_t length = file.ReadUpTo(bytes);
    file.Close();

    // The division drops an odd last byte, so 601 bytes give 300 samples.
    const std::size_t whole_samples = length / kWordBytes;
    const std::byte* in = bytes.data();
    for (std::size_t k = 0; k < whole_samples; k += kBlockSize) {
        auto& column = samples[k / kBlockSize];
        // A short file can end inside a column: with 300 samples, k = 256 leaves 44.
        const std::size_t count = std::min<std::size_t>(kBlockSize, whole_samples - k);
        for (std::size_t p = 0; p < count; ++p, in += kWordBytes)
            column[p] = GetWord(in);
    }
    if (whole_samples < static_cast<std::size_t>(kCellCount))
        throw Error(messages::kReadBeyondEnd);
}

}  // namespace heightconv
