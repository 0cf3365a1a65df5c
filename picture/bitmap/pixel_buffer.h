#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// The pixels of a decoded bitmap, held without any toolkit, and a view of rows of pixels held
// elsewhere, through which both are read.
namespace heightconv {

// A colour as one 32-bit word, 0xAARRGGBB, as colour tables and 32-bit pixels hold it.
using Argb = std::uint32_t;

inline constexpr Argb kOpaqueAlpha = 0xff000000u;

constexpr Argb OpaqueArgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return kOpaqueAlpha | static_cast<Argb>(red) << 16 | static_cast<Argb>(green) << 8 | blue;
}

// How the pixels of a row are stored, each format at a bitmap file's own depth.
enum class PixelFormat {
    Mono,      // 1 bit a pixel, the leftmost in the highest bit: an index into the colour table
    Indexed8,  // 1 byte a pixel: an index into the colour table
    Rgb24,     // 3 bytes a pixel: red, green, blue
    Rgb32,     // one Argb word a pixel, in the host's byte order; its alpha is never read
};

int BitsPerPixel(PixelFormat format);

// Rows of pixels read in place, top row first, `bytesPerLine` apart. Indices past the colour
// table read as black.
struct PixelView {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb32;
    const std::uint8_t* bits = nullptr;
    std::int64_t bytesPerLine = 0;
    std::span<const Argb> colorTable;
};

// A decoded bitmap: width x height pixels in one of the formats above, each row padded to a
// multiple of 32 bits, with its colour table when its pixels are indices. Copies share the
// pixels, which only the decoder writes, before it hands the buffer out; they stay alive as
// long as any copy or SharedBits() holds them.
class PixelBuffer {
  public:
    PixelBuffer() = default;  // 0 x 0
    // Room for the pixels, not yet written; 0 x 0 when either side is 0. Throws std::bad_alloc
    // when they do not fit in memory, or a row is wider than any picture may be.
    PixelBuffer(int width, int height, PixelFormat format);

    bool IsNull() const { return bits_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    std::int64_t BytesPerLine() const { return bytesPerLine_; }
    const std::vector<Argb>& ColorTable() const { return colorTable_; }
    void SetColorTable(std::vector<Argb> table) { colorTable_ = std::move(table); }

    // Row y, for the decoder to fill.
    std::uint8_t* Line(int y) { return bits_.get() + y * bytesPerLine_; }
    // Every byte 0, padding included.
    void Clear();

    PixelView View() const;
    // The pixels, kept alive for as long as the pointer is held: for an image that shows them
    // in place.
    std::shared_ptr<const std::uint8_t[]> SharedBits() const { return bits_; }

  private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb32;
    std::int64_t bytesPerLine_ = 0;
    std::shared_ptr<std::uint8_t[]> bits_;
    std::vector<Argb> colorTable_;
};

}  // namespace heightconv
