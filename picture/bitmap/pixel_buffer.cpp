#include "picture/bitmap/pixel_buffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace heightconv {
namespace {

// The most bits a row may take: what a window's image can hold, so that every bitmap we decode
// can also be shown.
constexpr std::int64_t kMaxRowBits = INT_MAX - 31;

}  // namespace

int BitsPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Mono:
            return 1;
        case PixelFormat::Indexed8:
            return 8;
        case PixelFormat::Rgb24:
            return 24;
        case PixelFormat::Rgb32:
            break;
    }
    return 32;
}

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format) : format_(format) {
    if (width <= 0 || height <= 0)
        return;
    const std::int64_t row_bits = std::int64_t{width} * BitsPerPixel(format);
    if (row_bits > kMaxRowBits)
        throw std::bad_alloc();
    const std::int64_t bytes_per_line = (row_bits + 31) / 32 * 4;
    // Left unwritten: the decoder writes every byte, row padding included.
    bits_.reset(new std::uint8_t[static_cast<std::size_t>(bytes_per_line * height)]);
    width_ = width;
    height_ = height;
    bytesPerLine_ = bytes_per_line;
}

void PixelBuffer::Clear() {
    if (bits_)
        std::memset(bits_.get(), 0, static_cast<std::size_t>(bytesPerLine_ * height_));
}

PixelView PixelBuffer::View() const {
    return {width_, height_, format_, bits_.get(), bytesPerLine_, colorTable_};
}

}  // namespace heightconv
