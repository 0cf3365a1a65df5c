#pragma once

#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>

#include "picture/bitmap/picture_bytes.h"

namespace heightconv {

inline constexpr qint64 kBitmapFileHeaderBytes = 14;

// Info header sizes: OS/2 1.x core, Windows 3, OS/2 2.x, Windows 4 and 5.
inline constexpr std::uint32_t kCoreHeader = 12;
inline constexpr std::uint32_t kInfoHeader = 40;
inline constexpr std::uint32_t kOs2Header = 64;
inline constexpr std::uint32_t kV4Header = 108;
inline constexpr std::uint32_t kV5Header = 124;

// Where the fields of an info header lie, from its start. BITMAPINFOHEADER and the later
// headers that extend it:
inline constexpr qint64 kInfoWidthAt = 4;
inline constexpr qint64 kInfoHeightAt = 8;
inline constexpr qint64 kInfoPlanesAt = 12;
inline constexpr qint64 kInfoBitCountAt = 14;
inline constexpr qint64 kInfoCompressionAt = 16;
inline constexpr qint64 kInfoSizeImageAt = 20;
inline constexpr qint64 kInfoColorsUsedAt = 32;
// BITMAPCOREHEADER (OS/2 1.x), whose sides are 16-bit:
inline constexpr qint64 kCoreWidthAt = 4;
inline constexpr qint64 kCoreHeightAt = 6;
inline constexpr qint64 kCorePlanesAt = 8;
inline constexpr qint64 kCoreBitCountAt = 10;

inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kRle8 = 1;
inline constexpr std::uint32_t kRle4 = 2;
inline constexpr std::uint32_t kBitFields = 3;

// The most bytes the headers, masks and colour table of a DIB can take.
inline constexpr qint64 kMaxDibInfoBytes = kV5Header + 256 * 4;

// What the info header of a DIB says, checked. Positions count from the start of the header.
struct DibLayout {
    qint64 width = 0;
    qint64 height = 0;  // always positive; see top_down
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t headerSize = 0;
    std::uint32_t sizeImage = 0;
    qint64 colors = 0;     // entries in the colour table
    qint64 infoBytes = 0;  // info header, masks and colour table

    bool Rle() const { return compression == kRle8 || compression == kRle4; }
    bool CoreHeader() const { return headerSize == kCoreHeader; }
    // Bytes per stored row of an uncompressed bitmap.
    qint64 Stride() const { return (width * bitCount + 31) / 32 * 4; }
    // Where the colour table starts.
    qint64 ColorsAt() const { return infoBytes - colors * (CoreHeader() ? 3 : 4); }
};

// Checks the info header at `at`. Throws Error, or ReadPastEnd when `in` ends inside it.
DibLayout ReadDibLayout(const LittleEndian& in, qint64 at);

// How one colour channel sits in a 16- or 32-bit pixel, and how it widens to 8 bits.
class ChannelMask {
  public:
    ChannelMask() = default;
    // Throws Error for a mask that covers all 32 bits.
    explicit ChannelMask(std::uint32_t mask);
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
PixelMasks ReadPixelMasks(const LittleEndian& in, qint64 at, const DibLayout& layout);

// The colour table, grown to `entries` with black (indices past the file's table read as black)
// and opaque.
QList<QRgb> ReadColorTable(const LittleEndian& in, qint64 at, const DibLayout& layout,
                           qsizetype entries);

}  // namespace heightconv
