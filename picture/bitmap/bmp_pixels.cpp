#include "picture/bitmap/bmp_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace heightconv {
namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Image row of the `stored`-th row of the file.
int ImageRow(const DibLayout& layout, std::int64_t stored) {
    return static_cast<int>(layout.topDown ? stored : layout.height - 1 - stored);
}

// One stored row of 4, 16, 24 or 32 bits a pixel into one image row, as wide as the layout.
void ConvertRow(const std::uint8_t* in, const DibLayout& layout, const PixelMasks& masks,
                std::uint8_t* out) {
    const std::int64_t width = layout.width;
    switch (layout.bitCount) {
        case 4:
            for (std::int64_t x = 0; x < width; ++x)
                out[x] = x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0f;
            break;
        case 16:
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = in[2 * x] | in[2 * x + 1] << 8;
                reinterpret_cast<Argb*>(out)[x] =
                    OpaqueArgb(masks.red.Of(pixel), masks.green.Of(pixel), masks.blue.Of(pixel));
            }
            break;
        case 24:
            for (std::int64_t x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        case 32:
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                const std::uint32_t pixel =
                    p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
                reinterpret_cast<Argb*>(out)[x] =
                    OpaqueArgb(masks.red.Of(pixel), masks.green.Of(pixel), masks.blue.Of(pixel));
            }
            break;
        default:
            break;
    }
}

// Writes pixels along the rows of Indexed8 pixels, bottom row first, as run-length data names
// them; whatever falls outside the picture is dropped.
class RunWriter {
  public:
    explicit RunWriter(PixelBuffer& pixels)
        : bits_(pixels.Line(0)),
          lineBytes_(pixels.BytesPerLine()),
          width_(pixels.Width()),
          height_(pixels.Height()) {}

    bool Done() const { return y_ >= height_; }
    void Put(std::uint8_t index) {
        if (x_ < width_ && y_ < height_)
            bits_[(height_ - 1 - y_) * lineBytes_ + x_] = index;
        ++x_;
    }
    void EndLine() {
        x_ = 0;
        ++y_;
    }
    void Move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
    }

  private:
    std::uint8_t* bits_;
    std::int64_t lineBytes_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

// The `i`-th pixel of a run or an absolute block starting with byte `byte`.
std::uint8_t Nibble(std::uint8_t byte, int i) {
    return i % 2 == 0 ? byte >> 4 : byte & 0x0f;
}

}  // namespace

PixelFormat DecodedFormat(const DibLayout& layout) {
    switch (layout.bitCount) {
        case 1:
            return PixelFormat::Mono;
        case 4:
        case 8:
            return PixelFormat::Indexed8;
        case 24:
            return PixelFormat::Rgb24;
        default:
            return PixelFormat::Rgb32;
    }
}

void DecodeRows(ByteSource& source, const DibLayout& layout, const PixelMasks& masks,
                PixelBuffer& pixels) {
    const std::int64_t stride = layout.Stride();
    // 1- and 8-bit rows are stored as the buffer holds them, so they go straight into place.
    const bool as_stored = layout.bitCount == 1 || layout.bitCount == 8;
    std::vector<std::uint8_t> row(as_stored ? 0 : static_cast<std::size_t>(stride));
    const std::int64_t line_bytes = pixels.BytesPerLine();
    for (std::int64_t stored = 0; stored < layout.height; ++stored) {
        std::uint8_t* line = pixels.Line(ImageRow(layout, stored));
        if (as_stored) {
            // Both are the width rounded up to 4 bytes, but take no chances.
            const std::int64_t count = std::min<std::int64_t>(stride, line_bytes);
            source.Read(line, count);
            source.Seek(source.Position() + stride - count);
            continue;
        }
        source.Read(row.data(), stride);
        ConvertRow(row.data(), layout, masks, line);
        // Row padding too, so that no byte of the buffer is left as the heap had it.
        const std::int64_t used = (layout.width * BitsPerPixel(pixels.Format()) + 7) / 8;
        std::memset(line + used, 0, static_cast<std::size_t>(line_bytes - used));
    }
}

void DecodeRuns(ByteSource& source, const DibLayout& layout, PixelBuffer& pixels) {
    const bool four_bits = layout.compression == BI_RLE4;
    RunWriter out(pixels);
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    while (!out.Done() && source.Next(count) && source.Next(value)) {
        if (count != kEscape) {
            for (int i = 0; i < count; ++i)
                out.Put(four_bits ? Nibble(value, i) : value);
            continue;
        }
        if (value == kEndOfLine) {
            out.EndLine();
        } else if (value == kEndOfBitmap) {
            return;
        } else if (value == kDelta) {
            std::uint8_t dx = 0;
            std::uint8_t dy = 0;
            if (!source.Next(dx) || !source.Next(dy))
                return;
            out.Move(dx, dy);
        } else {
            // Absolute block of `value` pixels, padded to a 16-bit boundary.
            const int bytes = four_bits ? (value + 1) / 2 : value;
            std::uint8_t byte = 0;
            for (int i = 0; i < bytes; ++i) {
                if (!source.Next(byte))
                    return;
                if (!four_bits) {
                    out.Put(byte);
                    continue;
                }
                out.Put(Nibble(byte, 0));
                if (2 * i + 1 < value)
                    out.Put(Nibble(byte, 1));
            }
            if (bytes % 2 == 1 && !source.Next(byte))
                return;
        }
    }
}

}  // namespace heightconv
