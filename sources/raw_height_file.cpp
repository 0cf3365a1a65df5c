/*
 * Fills a sample grid from 16-bit values stored low byte first, the second index running fastest,
 * and throws when the file holds too few.
 */
#include "raw_height_file.h"

#include <array>
#include <span>

#include "core/error.h"
#include "core/file_io.h"

namespace heightconv {

void ReadRawHeightFile(SampleGrid& samples, const std::string& path) {
    std::array<std::byte, kRawHeightFileSize> bytes;
    InputFile file(path);
    const std::size_t length = file.ReadUpTo(bytes);
    file.Close();

    const std::size_t whole_samples = length / 2;
    for (std::size_t k = 0; k < whole_samples; ++k) {
        const auto low = static_cast<std::uint16_t>(bytes[2 * k]);
        const auto high = static_cast<std::uint16_t>(bytes[2 * k + 1]);
        samples[k / kBlockSize][k % kBlockSize] = static_cast<std::uint16_t>(low | high << 8);
    }
    // Checked last, so a short file has already overwritten the leading samples when this throws;
    // an odd final byte is dropped.
    if (whole_samples < static_cast<std::size_t>(kCellCount)) throw Error(kReadBeyondEnd);
}

}  // namespace heightconv
