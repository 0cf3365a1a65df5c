#include "picture/bitmap/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

#include "core/error.h"
#include "core/messages.h"
#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/bmp_pixels.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/bitmap/picture_limits.h"

// Bitmaps are decoded here rather than by a toolkit's reader: Qt's leaves the pixels run-length
// data skips as the heap had them, and it needs the whole file in memory beside the pixels.
// Reading rows from the file into a buffer allocated once, cleared where data may skip, fixes
// both, and needs no toolkit at all.

namespace heightconv {
namespace {

// The colour table a 1-bit image gets; the others get kMaxColors entries.
constexpr std::int64_t kEntriesMono = 2;
constexpr std::int64_t kCoreColorsAt = kBitmapFileHeaderBytes + kCoreHeader;

// A .bmp file says where its pixels start; a DIB, which has no file header, does not.
enum class PixelStart { FileOffset, AfterColors };

// What a header may ask for before the bitmap is refused as too large.
struct SizeLimits {
    std::int64_t rlePixels;    // run-length data can name any size in a few bytes
    std::int64_t pixels;       // any bitmap
    std::int64_t storedBytes;  // uncompressed rows, which the file must then hold
};

// A .bmp file bounds its uncompressed rows itself; they need only fit in a file we open.
constexpr SizeLimits kFileLimits = {kMaxRleBitmapPixels, std::numeric_limits<std::int64_t>::max(),
                                    kMaxPictureFileBytes};
// A metafile draws its bitmaps into a picture of its own, so they keep its smaller scale.
constexpr SizeLimits kMetafileDibLimits = {kMaxMetafileDibPixels, kMaxMetafileDibPixels,
                                           kMaxPictureFileBytes};

void CheckSize(const DibLayout& layout, const SizeLimits& limits) {
    const std::int64_t pixels = layout.width * layout.height;  // both below 2^32
    if (pixels > limits.pixels || (layout.Rle() && pixels > limits.rlePixels))
        throw Error(messages::kBitmapTooLarge);
    if (!layout.Rle() && layout.height > 0 &&
        layout.Stride() > limits.storedBytes / layout.height) {
        throw Error(messages::kBitmapTooLarge);
    }
}

// Where the pixels of a .bmp file start: where its pixel offset says, which must point past the
// info header and not past the end of the file. The colour table holds the entries that fit
// before that, never more than the depth can index.
std::int64_t FilePixelsAt(DibLayout& layout, const LittleEndian& in, std::int64_t file_size) {
    const std::uint32_t offset = in.U32(kPixelOffsetAt);
    if (offset < kBitmapFileHeaderBytes + layout.headerSize)
        throw Error(messages::kBitmapNotValid);
    if (layout.bitCount <= kMaxIndexedBits) {
        const std::int64_t colors_at = layout.ColorsAt();
        const std::int64_t room =
            (offset - kBitmapFileHeaderBytes - colors_at) / layout.ColorEntryBytes();
        layout.colors = std::min(
            {layout.colors, std::int64_t{1} << layout.bitCount, std::max<std::int64_t>(room, 0)});
        layout.infoBytes = colors_at + layout.colors * layout.ColorEntryBytes();
    }
    // A file cut inside its headers or colour table reads as cut, whatever its offset says.
    in.Need(0, kBitmapFileHeaderBytes + layout.infoBytes);
    if (offset > file_size)
        throw Error(messages::kBitmapNotValid);
    return offset;
}

// An OS/2 1.x DIB may hold fewer colours than its depth allows, which only the end of its info
// block tells. Returns whether it does, and shortens the table then.
bool ShortCoreTable(DibLayout& layout, std::int64_t info_end, std::int64_t file_size) {
    if (!layout.CoreHeader() || info_end < kCoreColorsAt + kRgbTripleBytes ||
        info_end >= kCoreColorsAt + kRgbTripleBytes * layout.colors || info_end > file_size) {
        return false;
    }
    layout.colors = (info_end - kCoreColorsAt) / kRgbTripleBytes;
    layout.infoBytes = kCoreHeader + kRgbTripleBytes * layout.colors;
    return true;
}

// Where the pixels of a DIB start, made into a file by DecodeDib. A DIB has no pixel offset:
// its bits follow the colour table the header claims, or the info block it came in when that
// is longer (the file header's offset points at the end of that block).
std::int64_t DibPixelsAt(DibLayout& layout, const LittleEndian& in, std::int64_t file_size) {
    const std::uint32_t info_end = in.U32(kPixelOffsetAt);
    const bool short_table = ShortCoreTable(layout, info_end, file_size);
    const std::int64_t colors_end = kBitmapFileHeaderBytes + layout.infoBytes;
    in.Need(0, colors_end);
    return short_table || info_end > colors_end ? info_end : colors_end;
}

// Room for the pixels; a bitmap that does not fit in memory is too large.
PixelBuffer PixelsFor(const DibLayout& layout) {
    try {
        return PixelBuffer(static_cast<int>(layout.width), static_cast<int>(layout.height),
                           DecodedFormat(layout));
    } catch (const std::bad_alloc&) {
        throw Error(messages::kBitmapTooLarge);
    }
}

PixelBuffer Decode(ByteSource& source, const SizeLimits& limits, PixelStart start) {
    return ReportingReadPastEnd([&]() -> PixelBuffer {
        // The headers and colour table, which are small; the pixels are read later, in place.
        std::vector<std::uint8_t> head(static_cast<std::size_t>(
            std::min(source.Size(), kBitmapFileHeaderBytes + kMaxDibInfoBytes)));
        source.Seek(0);
        source.Read(head.data(), static_cast<std::int64_t>(head.size()));
        const LittleEndian in{ByteSpan(head)};

        in.Need(0, kBitmapFileHeaderBytes);
        if (in.U16(0) != kBitmapFileType)
            throw Error(messages::kBitmapNotValid);
        DibLayout layout = ReadDibLayout(in, kBitmapFileHeaderBytes);
        CheckSize(layout, limits);
        const std::int64_t pixels_at = start == PixelStart::FileOffset
                                           ? FilePixelsAt(layout, in, source.Size())
                                           : DibPixelsAt(layout, in, source.Size());
        if (layout.width == 0 || layout.height == 0)
            return {};

        // Checked before any pixel memory is taken: a header cannot ask for more than its
        // file holds.
        const std::int64_t pixel_bytes =
            layout.Rle() ? layout.sizeImage : layout.Stride() * layout.height;
        if (pixels_at > source.Size() || pixel_bytes > source.Size() - pixels_at)
            throw ReadPastEnd{};
        if (layout.Rle() && pixels_at == source.Size())
            throw Error(messages::kBitmapNotValid);  // no run-length data at all

        const PixelMasks masks = layout.bitCount > kMaxIndexedBits
                                     ? ReadPixelMasks(in, kBitmapFileHeaderBytes, layout)
                                     : PixelMasks{};
        PixelBuffer pixels = PixelsFor(layout);
        if (layout.bitCount <= kMaxIndexedBits) {
            pixels.SetColorTable(ReadColorTable(in, kBitmapFileHeaderBytes, layout,
                                                layout.bitCount == 1 ? kEntriesMono : kMaxColors));
        }

        source.Seek(pixels_at);
        if (layout.Rle()) {
            pixels.Clear();
            DecodeRuns(source, layout, pixels);
        } else {
            DecodeRows(source, layout, masks, pixels);
        }
        return pixels;
    });
}

}  // namespace

PixelBuffer DecodeBitmapFile(ByteSpan file) {
    ByteSource source(file);
    return Decode(source, kFileLimits, PixelStart::FileOffset);
}

PixelBuffer DecodeBitmapFile(ByteSource& file) {
    return Decode(file, kFileLimits, PixelStart::FileOffset);
}

PixelBuffer DecodeDib(ByteSpan info, ByteSpan bits) {
    const auto info_size = static_cast<std::int64_t>(info.size());
    const std::int64_t total = kBitmapFileHeaderBytes + info_size + std::ssize(bits);
    if (total > kMaxPictureFileBytes)
        throw Error(messages::kBitmapTooLarge);
    // As a file: the bits follow the info block, which is where the pixel offset points.
    std::vector<std::uint8_t> file(kBitmapFileHeaderBytes);
    const auto put = [&file](std::int64_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, kBitmapFileType, 2);
    put(kFileSizeAt, static_cast<std::uint32_t>(total), 4);
    put(kPixelOffsetAt, static_cast<std::uint32_t>(kBitmapFileHeaderBytes + info_size), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), bits.begin(), bits.end());
    ByteSource source{ByteSpan(file)};
    return Decode(source, kMetafileDibLimits, PixelStart::AfterColors);
}

PixelBuffer DecodePackedDib(ByteSpan dib) {
    const LittleEndian in(dib);
    const std::int64_t info_bytes = ReportingReadPastEnd([&] {
        const std::int64_t bytes = ReadDibLayout(in, 0).infoBytes;
        in.Need(0, bytes);
        return bytes;
    });
    const auto split = static_cast<std::size_t>(info_bytes);
    return DecodeDib(dib.first(split), dib.subspan(split));
}

}  // namespace heightconv
