// Run-length data, and bitmaps at the sizes height pictures come in.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"
#include "picture_checks.h"
#include "picture_test_support.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::ColorsOf;
using testing::FaultCase;
using testing::kBiRle4;
using testing::kBiRle8;
using testing::MakeBmp;
using testing::MessageOfDecoding;
using testing::Patched;
using testing::RunLengthLayout;
using testing::ToRgb;

// --- Run-length data -----------------------------------------------------------------------

// Entry 0 is a colour no other entry has and the heap is unlikely to hold, so a skipped pixel
// left as the heap had it shows.
std::vector<QRgb> RunPalette() {
    std::vector<QRgb> palette = {qRgb(12, 34, 56)};
    for (int i = 1; i < 16; ++i)
        palette.push_back(qRgb(15 * i, 250 - 15 * i, 100 + i));
    return palette;
}

TEST(BitmapRuns, PixelsTheDataSkipsArePaletteEntryZero) {
    struct Case {
        const char* name;
        std::uint32_t compression;
        QByteArray data;
        std::vector<int> indices;  // 4 x 3, top row first
    };
    const Case cases[] = {
        // Bottom row: two 5s, end of line. Middle: a 6, a delta two pixels right, a 7, end of
        // line. Top: end of bitmap.
        {"RLE8 delta and early ends",
         kBiRle8,
         QByteArray("\x02\x05\x00\x00\x01\x06\x00\x02\x02\x00\x01\x07\x00\x00\x00\x01", 16),
         {0, 0, 0, 0, 6, 0, 0, 7, 5, 5, 0, 0}},
        {"RLE4 delta and early ends",
         kBiRle4,
         QByteArray("\x02\x55\x00\x00\x01\x60\x00\x02\x02\x00\x01\x70\x00\x00\x00\x01", 16),
         {0, 0, 0, 0, 6, 0, 0, 7, 5, 5, 0, 0}},
        // A 3, then a delta two right and one up, where two 4s follow.
        {"RLE8 delta up a row",
         kBiRle8,
         QByteArray("\x01\x03\x00\x02\x01\x01\x02\x04\x00\x01", 10),
         {0, 0, 0, 0, 0, 0, 4, 4, 3, 0, 0, 0}},
        {"RLE8 data ending inside a row",
         kBiRle8,
         QByteArray("\x03\x02", 2),
         {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0}},
        {"RLE8 absolute block cut short",
         kBiRle8,
         QByteArray("\x00\x04\x01\x02", 4),
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0}},
        {"RLE4 absolute block of three",
         kBiRle4,
         QByteArray("\x00\x03\x12\x30\x00\x01", 6),
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0}},
        // What runs past the row's end is dropped, not carried to the next row.
        {"RLE8 run longer than the row",
         kBiRle8,
         QByteArray("\x06\x01\x00\x00\x01\x02", 6),
         {0, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BmpLayout layout =
            RunLengthLayout(4, 3, c.compression == kBiRle8 ? 8 : 4, RunPalette(), c.data);
        const Picture picture = DecodePicture(MakeBmp(layout), PictureFormat::Bitmap);
        ASSERT_EQ(picture.Image().size(), QSize(4, 3));
        std::vector<Rgb> expected;
        for (const int i : c.indices)
            expected.push_back(ToRgb(layout.palette[i]));
        EXPECT_EQ(ColorsOf(picture), expected);
    }
}

// --- Large bitmaps -------------------------------------------------------------------------

constexpr int kWidest = 16384;

// A stored value for each depth, spread over all its bits.
std::uint32_t Stored(int bits, int i) {
    const std::uint32_t spread = static_cast<std::uint32_t>(i) * 2654435761u;
    return bits >= 32 ? spread & 0xffffff : spread >> (32 - bits);
}

Rgb Expected(const BmpLayout& layout, std::uint32_t value) {
    switch (layout.bits) {
        case 16:  // 5 bits a channel, widened by a shift
            return {static_cast<std::uint8_t>((value >> 10 & 31) << 3),
                    static_cast<std::uint8_t>((value >> 5 & 31) << 3),
                    static_cast<std::uint8_t>((value & 31) << 3)};
        case 24:
        case 32:
            return ToRgb(value);
        default:
            return ToRgb(layout.palette.at(value));
    }
}

TEST(LargeBitmaps, TheWidestBitmapKeepsItsDepth) {
    struct Case {
        int bits;
        QImage::Format format;
    };
    const Case cases[] = {
        {1, QImage::Format_Mono},   {4, QImage::Format_Indexed8}, {8, QImage::Format_Indexed8},
        {16, QImage::Format_RGB32}, {24, QImage::Format_RGB888},  {32, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpLayout layout;
        layout.width = kWidest;
        layout.height = 2;
        layout.bits = c.bits;
        for (int i = 0; c.bits <= 8 && i < 1 << c.bits; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, i / 3));
        for (int i = 0; i < 2 * kWidest; ++i)
            layout.pixels.push_back(Stored(c.bits, i));
        const Picture picture = DecodePicture(MakeBmp(layout), PictureFormat::Bitmap);
        EXPECT_EQ(picture.Image().format(), c.format);
        ASSERT_EQ(picture.Image().size(), QSize(kWidest, 2));
        const std::vector<Rgb> colors = ColorsOf(picture);
        for (std::size_t i = 0; i < colors.size(); ++i)
            ASSERT_EQ(colors[i], Expected(layout, layout.pixels[i])) << "pixel " << i;
    }
}

// The sanitizer's own memory map does not fit under an address space limit.
#if defined(__SANITIZE_ADDRESS__)
#define HEIGHTCONV_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEIGHTCONV_ADDRESS_SANITIZER
#endif
#endif

#if !defined(HEIGHTCONV_ADDRESS_SANITIZER)
// Room to decode a small bitmap, but not to take the memory a large header claims.
constexpr std::size_t kHeadroomBytes = std::size_t{64} << 20;

void LimitAddressSpaceToHeadroom() {
    testing::LimitMemoryToHeadroom(kHeadroomBytes);
}
#endif

TEST(LargeBitmaps, AHeaderClaimingMoreThanItsFileTakesNoMemory) {
    const auto header = [](int bits, std::int32_t width, std::int32_t height,
                           std::uint32_t compression = 0) {
        BmpLayout layout;
        layout.bits = bits;
        layout.compression = compression;
        layout.palette = std::vector<QRgb>(bits <= 8 ? 1 << bits : 0, qRgb(1, 2, 3));
        layout.pixels = {0};
        layout.data = QByteArray(8, '\0');
        QByteArray bytes = Patched(Patched(MakeBmp(layout).leftJustified(100, '\0'), 18,
                                           static_cast<std::uint32_t>(width)),
                                   22, static_cast<std::uint32_t>(height));
        if (compression != 0)
            bytes[34 + 3] = 0x40;  // run-length data of 1 GiB, say
        return bytes;
    };
    const FaultCase cases[] = {
        {"8 bits, 16384 x 16384", header(8, kWidest, kWidest), "Stream read error"},
        {"24 bits, 16384 x 16384", header(24, kWidest, kWidest), "Stream read error"},
        {"32 bits, 16384 x 16384 top-down", header(32, kWidest, -kWidest), "Stream read error"},
        {"1 bit, the widest a header can say", header(1, 0x7fffffff, 1), "Stream read error"},
        {"RLE8, 16384 x 16384", header(8, kWidest, kWidest, kBiRle8), "Stream read error"},
        {"RLE4, past the cap", header(4, kWidest, kWidest + 1, kBiRle4),
         "Bitmap image is too large"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(HEIGHTCONV_ADDRESS_SANITIZER)
        EXPECT_EQ(MessageOfDecoding(c.bytes, PictureFormat::Bitmap), c.message);
#else
        EXPECT_EXIT(
            {
                LimitAddressSpaceToHeadroom();
                std::fputs(MessageOfDecoding(c.bytes, PictureFormat::Bitmap).c_str(), stderr);
                std::fflush(stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), c.message);
#endif
    }
}

}  // namespace
}  // namespace heightconv
