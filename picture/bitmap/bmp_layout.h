#pragma once

#include <cstdint>
#include <vector>

#include "picture/bitmap/picture_bytes.h"
#include "picture/bitmap/pixel_buffer.h"

namespace heightconv {

// The file header (BITMAPFILEHEADER): the type "BM", the file's size, two reserved words and
// where the pixels start.
inline constexpr std::int64_t kBitmapFileHeaderBytes = 14;
inline constexpr std::uint16_t kBitmapFileType = 0x4D42;
inline constexpr std::int64_t kFileSizeAt = 2;
inline constexpr std::int64_t kPixelOffsetAt = 10;

// Info header sizes: OS/2 1.x core, Windows 3, Windows 3 followed by its three or four masks
// (as the start of the Windows 4 header, which programs write), OS/2 2.x, Windows 4 and 5.
inline constexpr std::uint32_t kCoreHeader = 12;
inline constexpr std::uint32_t kInfoHeader = 40;
inline constexpr std::uint32_t kInfoMasksHeader = 52;
inline constexpr std::uint32_t kInfoAlphaMaskHeader = 56;
inline constexpr std::uint32_t kOs2Header = 64;
inline constexpr std::uint32_t kV4Header = 108;
inline constexpr std::uint32_t kV5Header = 124;

// Where the fields of an info header lie, from its start. BITMAPINFOHEADER and the later
// headers that extend it:
inline constexpr std::int64_t kInfoWidthAt = 4;
inline constexpr std::int64_t kInfoHeightAt = 8;
inline constexpr std::int64_t kInfoPlanesAt = 12;
inline constexpr std::int64_t kInfoBitCountAt = 14;
inline constexpr std::int64_t kInfoCompressionAt = 16;
inline constexpr std::int64_t kInfoSizeImageAt = 20;
inline constexpr std::int64_t kInfoColorsUsedAt = 32;
// BITMAPCOREHEADER (OS/2 1.x), whose sides are unsigned 16-bit and whose rows go bottom-up:
inline constexpr std::int64_t kCoreWidthAt = 4;
inline constexpr std::int64_t kCoreHeightAt = 6;
inline constexpr std::int64_t kCorePlanesAt = 8;
inline constexpr std::int64_t kCoreBitCountAt = 10;

// MS-WMF 2.1.1.7 Compression: how the pixels are stored.
enum BitmapCompression : std::uint32_t {
    BI_RGB = 0x0000,
    BI_RLE8 = 0x0001,
    BI_RLE4 = 0x0002,
    BI_BITFIELDS = 0x0003,
};

// A colour table entry: RGBTRIPLE after the core header, RGBQUAD after the others.
inline constexpr std::int64_t kRgbTripleBytes = 3;
inline constexpr std::int64_t kRgbQuadBytes = 4;
// Pixels of up to 8 bits are indices into a colour table, which may have at most 256 entries.
inline constexpr unsigned kMaxIndexedBits = 8;
inline constexpr std::int64_t kMaxColors = std::int64_t{1} << kMaxIndexedBits;

// The most bytes the headers, masks and colour table of a DIB can take.
inline constexpr std::int64_t kMaxDibInfoBytes = kV5Header + kMaxColors * kRgbQuadBytes;

// Bytes per stored row of `width` uncompressed pixels of `bit_count` bits: rows are padded to
// 32 bits.
constexpr std::int64_t DibStride(std::int64_t width, std::int64_t bit_count) {
    return (width * bit_count + 31) / 32 * 4;
}

// What the info header of a DIB says, checked. Positions count from the start of the header.
struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // never negative; topDown says which row comes first
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t headerSize = 0;
    std::uint32_t sizeImage = 0;
    std::int64_t colors = 0;     // entries in the colour table
    std::int64_t infoBytes = 0;  // info header, masks and colour table

    bool Rle() const { return compression == BI_RLE8 || compression == BI_RLE4; }
    bool CoreHeader() const { return headerSize == kCoreHeader; }
    // Bytes per stored row of an uncompressed bitmap.
    std::int64_t Stride() const { return DibStride(width, bitCount); }
    std::int64_t ColorEntryBytes() const { return CoreHeader() ? kRgbTripleBytes : kRgbQuadBytes; }
    // Where the colour table starts.
    std::int64_t ColorsAt() const { return infoBytes - colors * ColorEntryBytes(); }
};

// Checks the info header at `at`. Throws Error, or ReadPastEnd when `in` ends inside it.
DibLayout ReadDibLayout(const LittleEndian& in, std::int64_t at);

// How one colour channel sits in a 16- or 32-bit pixel, and how it widens to 8 bits.
class ChannelMask {
  public:
    ChannelMask() = default;
    // Throws Error for a mask that covers all 32 bits, has bits past a pixel of `pixel_bits`,
    // or has gaps between its bits. A mask of 0 gives a channel of 0.
    ChannelMask(std::uint32_t mask, unsigned pixel_bits);
    std::uint8_t Of(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>(narrow_ > 0 ? value >> narrow_ : value * scale_);
    }

  private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint32_t scale_ = 0;  // for channels of up to 8 bits
    int narrow_ = 0;           // for wider channels
};

struct PixelMasks {
    ChannelMask red, green, blue;
};

// The channel masks of a 16- or 32-bit DIB whose header (and masks) `in` holds from `at`.
PixelMasks ReadPixelMasks(const LittleEndian& in, std::int64_t at, const DibLayout& layout);

// The colour table, grown to `entries` with black (indices past the file's table read as black)
// and opaque.
std::vector<Argb> ReadColorTable(const LittleEndian& in, std::int64_t at, const DibLayout& layout,
                                 std::int64_t entries);

}  // namespace heightconv
