#include "picture/bitmap/bmp_layout.h"

#include <algorithm>
#include <bit>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv {
namespace {

// The red, green and blue masks, from the start of the info header: after a Windows 3 header,
// inside the later ones.
constexpr std::int64_t kMasksAt = kInfoHeader;
constexpr std::int64_t kMaskBytes = 4;
constexpr std::int64_t kMaskCount = 3;
constexpr unsigned kMaskBits = 32;
constexpr std::uint32_t kAllOnes = 0xffffffffu;

// 16-bit pixels without masks: 5 bits each, red highest.
constexpr std::uint32_t kRed555 = 0x7c00;
constexpr std::uint32_t kGreen555 = 0x03e0;
constexpr std::uint32_t kBlue555 = 0x001f;
// 32-bit pixels without masks: blue, green, red and an unused byte.
constexpr std::uint32_t kRed888 = 0x00ff0000;
constexpr std::uint32_t kGreen888 = 0x0000ff00;
constexpr std::uint32_t kBlue888 = 0x000000ff;

constexpr int kChannelBits = 8;

// Pairs each depth with the compressions it may have; other depths, such as 0 or 2, are refused. A
// core header has no compression field, so it arrives here as BI_RGB.
bool KnownEncoding(unsigned bit_count, std::uint32_t compression, std::uint32_t header_size) {
    switch (bit_count) {
        case 1:
        case 24:
            return compression == BI_RGB;
        case 4:
            return compression == BI_RGB || compression == BI_RLE4;
        case 8:
            return compression == BI_RGB || compression == BI_RLE8;
        case 16:
        case 32:
            // For an OS/2 2.x header, 3 is Huffman coding, not bit fields.
            return compression == BI_RGB ||
                   (compression == BI_BITFIELDS && header_size != kOs2Header);
        default:
            return false;
    }
}

}  // namespace

DibLayout ReadDibLayout(const LittleEndian& in, std::int64_t at) {
    DibLayout layout;
    layout.headerSize = in.U32(at);
    const std::uint32_t size = layout.headerSize;
    if (size != kCoreHeader && size != kInfoHeader && size != kInfoMasksHeader &&
        size != kInfoAlphaMaskHeader && size != kOs2Header && size != kV4Header &&
        size != kV5Header) {
        throw Error(messages::kBitmapNotValid);
    }
    in.Need(at, size);

    unsigned planes = 0;
    std::uint32_t colors_used = 0;
    if (size == kCoreHeader) {
        layout.width = in.U16(at + kCoreWidthAt);
        layout.height = in.U16(at + kCoreHeightAt);
        planes = in.U16(at + kCorePlanesAt);
        layout.bitCount = in.U16(at + kCoreBitCountAt);
    } else {
        layout.width = in.I32(at + kInfoWidthAt);
        layout.height = in.I32(at + kInfoHeightAt);
        planes = in.U16(at + kInfoPlanesAt);
        layout.bitCount = in.U16(at + kInfoBitCountAt);
        layout.compression = in.U32(at + kInfoCompressionAt);
        layout.sizeImage = in.U32(at + kInfoSizeImageAt);
        colors_used = in.U32(at + kInfoColorsUsedAt);
    }
    layout.topDown = layout.height < 0;
    if (layout.topDown)
        layout.height = -layout.height;
    if (layout.width < 0 || planes != 1)
        throw Error(messages::kBitmapNotValid);
    // Rows of run-length data go bottom-up only.
    if (!KnownEncoding(layout.bitCount, layout.compression, size) ||
        (layout.Rle() && layout.topDown)) {
        throw Error(messages::kBitmapNotValid);
    }

    layout.infoBytes = size;
    if (size == kInfoHeader && layout.compression == BI_BITFIELDS)
        layout.infoBytes += kMaskCount * kMaskBytes;
    if (layout.bitCount <= kMaxIndexedBits) {
        if (colors_used > kMaxColors)
            throw Error(messages::kBitmapNotValid);
        layout.colors = colors_used != 0 ? colors_used : std::int64_t{1} << layout.bitCount;
        layout.infoBytes += layout.colors * layout.ColorEntryBytes();
    }
    return layout;
}

// Splits the mask into a shift and a run of ones, then prepares either a factor or a right shift
// for Of. Mask 0x7c00 gives shift 10, top 31 and factor 256 / 32 = 8; a 10-bit channel is shifted
// right by 2 instead, so 1023 becomes 255.
ChannelMask::ChannelMask(std::uint32_t mask, unsigned pixel_bits) : mask_(mask) {
    // A mask of 0 has 32 trailing zeros, and shifting a 32-bit value that far is undefined.
    shift_ = mask == 0 ? 0 : std::countr_zero(mask);
    const std::uint32_t top = mask >> shift_;
    // The depth is compared first for the same reason: a 32-bit pixel must not reach the shift.
    const bool past_pixel = pixel_bits < kMaskBits && mask >> pixel_bits != 0;
    // For 1011 the sum is 1100 and they share a bit, so there is a gap; 0111 and 1000 share none.
    // All 32 ones wrap to 0 and would pass, hence the separate test for kAllOnes.
    const bool gaps = (top & (top + 1)) != 0;  // ones from bit 0 up, then only zeros
    if (mask == kAllOnes || past_pixel || gaps)
        throw Error(messages::kBitmapNotValid);
    const int width = std::bit_width(top);
    if (width > kChannelBits)
        narrow_ = width - kChannelBits;
    else
        scale_ = (1u << kChannelBits) / (top + 1);  // 5 bits widen by a shift: 31 is 248
}

PixelMasks ReadPixelMasks(const LittleEndian& in, std::int64_t at, const DibLayout& layout) {
    const unsigned bits = layout.bitCount;
    if (layout.compression != BI_BITFIELDS) {
        if (bits == 16)
            return {ChannelMask(kRed555, bits), ChannelMask(kGreen555, bits),
                    ChannelMask(kBlue555, bits)};
        return {ChannelMask(kRed888, bits), ChannelMask(kGreen888, bits),
                ChannelMask(kBlue888, bits)};
    }
    const std::int64_t masks_at = at + kMasksAt;
    return {ChannelMask(in.U32(masks_at), bits), ChannelMask(in.U32(masks_at + kMaskBytes), bits),
            ChannelMask(in.U32(masks_at + 2 * kMaskBytes), bits)};
}

std::vector<Argb> ReadColorTable(const LittleEndian& in, std::int64_t at, const DibLayout& layout,
                                 std::int64_t entries) {
    std::vector<Argb> table(static_cast<std::size_t>(entries), OpaqueArgb(0, 0, 0));
    const std::int64_t entry_bytes = layout.ColorEntryBytes();
    const std::int64_t table_at = at + layout.ColorsAt();
    for (std::int64_t i = 0; i < std::min<std::int64_t>(layout.colors, entries); ++i) {
        const std::int64_t entry = table_at + i * entry_bytes;
        table[static_cast<std::size_t>(i)] =
            OpaqueArgb(in.U8(entry + 2), in.U8(entry + 1), in.U8(entry));
    }
    return table;
}

}  // namespace heightconv
