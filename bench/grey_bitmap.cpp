/*
 * Writes an uncompressed 8-bit bitmap: the headers and a grey palette are gathered in memory and
 * written at once, then the pixels follow through a single row buffer, so memory use grows with
 * the side and not with the area.
 */
#include "bench/grey_bitmap.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace heightconv {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kColors = 256;
constexpr std::uint16_t kBitsPerPixel = 8;

// Appends the low `bytes` bytes of `value`, lowest first, as the bitmap format stores numbers.
void Put(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

void WriteGreyBitmap(const std::string& path, int side) {
    // Rows are padded to a multiple of four bytes: a side of 5 gives 8.
    const auto stride = static_cast<std::uint32_t>((side + 3) / 4 * 4);
    const std::uint32_t pixels_at = kFileHeaderBytes + kInfoHeaderBytes + 4 * kColors;
    std::vector<char> head;
    head.push_back('B');
    head.push_back('M');
    Put(head, pixels_at + stride * static_cast<std::uint32_t>(side), 4);
    Put(head, 0, 4);
    Put(head, pixels_at, 4);
    Put(head, kInfoHeaderBytes, 4);
    Put(head, static_cast<std::uint32_t>(side), 4);
    // A positive height means that rows are stored bottom up, so y = 0 below is the picture's
    // lowest line.
    Put(head, static_cast<std::uint32_t>(side), 4);
    Put(head, 1, 2);  // planes
    Put(head, kBitsPerPixel, 2);
    for (int field = 0; field < 6; ++field)
        Put(head, 0, 4);  // no compression, sizes and colour counts left to the reader
    // Repeats the level in blue, green and red and leaves the fourth byte 0: level 2 becomes 02 02
    // 02 00.
    for (std::uint32_t level = 0; level < kColors; ++level)
        Put(head, level * 0x010101u, 4);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<char> row(stride);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            row[x] = static_cast<char>(x * 7 + y * 13);
        file.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // Stream errors stick, so this one check also covers the opening and every earlier write.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace heightconv
