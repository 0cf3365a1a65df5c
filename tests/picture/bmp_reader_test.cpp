#include "picture/bitmap/bmp_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"
#include "picture_checks.h"
#include "picture_test_support.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::ColorsOf;
using testing::FaultCase;
using testing::kBiBitFields;
using testing::kBiRgb;
using testing::kBiRle4;
using testing::kBiRle8;
using testing::MakeBmp;
using testing::MessageOfDecoding;
using testing::PaletteLayout;
using testing::Patched;
using testing::RunLengthLayout;
using testing::ToRgb;

// Neighbouring entries differ, so an index that is off by one shows: of 16 colours, entry 5 has
// red 5 * 255 / 15 = 85, green 250 and blue 2. A count of 1 would divide by zero.
std::vector<QRgb> Ramp(int count) {
    std::vector<QRgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgb(i * 255 / (count - 1), 255 - i, i / 2));
    return palette;
}

// An index past the end of the table is expected to be black, so short tables can use the same
// helper.
std::vector<Rgb> FromPalette(const std::vector<QRgb>& palette, std::vector<std::uint32_t> indices) {
    std::vector<Rgb> colors;
    for (const std::uint32_t i : indices)
        colors.push_back(i < palette.size() ? ToRgb(palette[i]) : Rgb{});
    return colors;
}

// --- Variants users meet -------------------------------------------------------------------

struct Variant {
    const char* name;
    BmpLayout layout;
    std::vector<Rgb> expected;  // top row first
};

// push_back copies the layout into the list, so a block can go on changing one layout for its next
// variant. A field set for one case stays set for those after it until it is changed again, which
// makes the order within a block matter.
std::vector<Variant> Variants() {
    std::vector<Variant> variants;
    const std::vector<std::uint32_t> indices = {0, 1, 0, 1, 1, 0};
    const auto palette_case = [&](const char* name, int bits, std::vector<QRgb> palette,
                                  std::vector<std::uint32_t> pixels) {
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.bits = bits;
        layout.palette = palette;
        layout.pixels = pixels;
        variants.push_back({name, layout, FromPalette(palette, pixels)});
    };
    palette_case("1-bit", 1, {qRgb(10, 20, 30), qRgb(200, 100, 50)}, indices);
    // A reader that takes entry 0 for the dark colour would swap these two.
    palette_case("1-bit, light colour first", 1, {qRgb(250, 250, 250), qRgb(5, 6, 7)}, indices);
    palette_case("4-bit", 4, Ramp(16), {0, 5, 15, 9, 1, 2});
    palette_case("8-bit", 8, Ramp(256), {0, 127, 255, 64, 200, 1});
    {
        // Indices 5 and 255 have no entry in a table of two, so the last pixel of each row is
        // expected to be black.
        const BmpLayout layout =
            PaletteLayout(3, 2, 8, {qRgb(1, 2, 3), qRgb(4, 5, 6)}, {0, 1, 5, 1, 0, 255});
        variants.push_back({"8-bit, indices past a short table", layout,
                            FromPalette(layout.palette, layout.pixels)});
    }
    {
        // Bottom row: a run of three 1s. Top row: 2, 0, 3 in absolute mode, padded to a word.
        const BmpLayout rle8 = RunLengthLayout(
            3, 2, 8, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)},
            QByteArray("\x03\x01\x00\x00\x00\x03\x02\x00\x03\x00\x00\x01", 12));
        variants.push_back({"RLE8", rle8, FromPalette(rle8.palette, {2, 0, 3, 1, 1, 1})});
        // In RLE4 a byte holds two pixels, high half first: 03 11 is three 1s, and the absolute
        // block 00 03 is followed by 20 30 for 2, 0, 3 with the last half unused. Those two bytes
        // already fill a word, so no padding follows them as it does in RLE8.
        const BmpLayout rle4 = RunLengthLayout(
            3, 2, 4, Ramp(16), QByteArray("\x03\x11\x00\x00\x00\x03\x20\x30\x00\x01", 10));
        variants.push_back({"RLE4", rle4, FromPalette(rle4.palette, {2, 0, 3, 1, 1, 1})});
    }
    {
        // 5-bit channels widen by a shift, as Windows does: 31 is 248.
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.bits = 16;
        // The fourth pixel has red 16, green 8 and blue 1, which shifted left by three give 128,
        // 64 and 8.
        layout.pixels = {31 << 10, 31 << 5, 31, 16 << 10 | 8 << 5 | 1, 0x7fff, 0};
        variants.push_back(
            {"16-bit 5-5-5",
             layout,
             {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {128, 64, 8}, {248, 248, 248}, {}}});
        layout.compression = kBiBitFields;
        // Green has six bits here and is shifted by two instead of three: 63 becomes 252 and 32
        // becomes 128.
        layout.masks = {0xf800, 0x07e0, 0x001f};
        layout.pixels = {31 << 11, 63 << 5, 31, 16 << 11 | 32 << 5 | 1, 0xffff, 0};
        variants.push_back(
            {"16-bit 5-6-5 bit fields",
             layout,
             {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {128, 128, 8}, {248, 252, 248}, {}}});
        // The masks inside the header, where the 108-byte header has them.
        layout.headerSize = 52;
        variants.push_back(
            {"16-bit 5-6-5 bit fields, 52-byte header",
             layout,
             {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {128, 128, 8}, {248, 252, 248}, {}}});
        layout.headerSize = 40;
        // A channel whose mask is 0 is accepted and reads as 0, so the fourth pixel loses its blue
        // bit and 0x7fff gives 248, 248, 0.
        layout.masks = {0x7c00, 0x03e0, 0};
        layout.pixels = {31 << 10, 31 << 5, 31, 16 << 10 | 8 << 5 | 1, 0x7fff, 0};
        variants.push_back(
            {"16-bit bit fields, blue mask 0",
             layout,
             {{248, 0, 0}, {0, 248, 0}, {0, 0, 0}, {128, 64, 0}, {248, 248, 0}, {}}});
    }
    const std::vector<Rgb> six = {{12, 5, 200}, {255, 0, 0},     {0, 255, 0},
                                  {0, 0, 255},  {255, 255, 255}, {1, 2, 3}};
    {
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.pixels = {0x0c05c8, 0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x010203};
        variants.push_back({"24-bit", layout, six});
        layout.height = -2;
        variants.push_back({"24-bit top-down", layout, six});
        layout.height = 2;
        layout.headerSize = 108;
        variants.push_back({"24-bit, version 4 header", layout, six});
        layout.headerSize = 56;  // its four masks unused without bit fields
        variants.push_back({"24-bit, 56-byte header", layout, six});
        layout.headerSize = 40;
        layout.bits = 32;
        // The fourth byte is not alpha in a plain 32-bit bitmap.
        layout.pixels = {0x000c05c8, 0xffff0000, 0x1200ff00, 0x800000ff, 0x00ffffff, 0x7f010203};
        variants.push_back({"32-bit", layout, six});
        layout.headerSize = 124;
        layout.compression = kBiBitFields;
        // The top bytes now fall under an alpha mask, and the colours must still come out
        // unchanged: the first pixel has alpha 0 and is expected as 12, 5, 200.
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        variants.push_back({"32-bit bit fields with alpha", layout, six});
        layout.headerSize = 56;
        variants.push_back({"32-bit bit fields with alpha, 56-byte header", layout, six});
        layout.headerSize = 40;
        // Red and blue change places, so 0x00c8050c has red 0x0c, green 0x05 and blue 0xc8, the
        // same 12, 5, 200 as before.
        layout.masks = {0x000000ff, 0x0000ff00, 0x00ff0000};
        layout.pixels = {0x00c8050c, 0x000000ff, 0x0000ff00, 0x00ff0000, 0x00ffffff, 0x00030201};
        variants.push_back({"32-bit bit fields, blue high", layout, six});
        layout.headerSize = 52;
        variants.push_back({"32-bit bit fields, blue high, 52-byte header", layout, six});
    }
    {
        BmpLayout layout = PaletteLayout(3, 2, 8, Ramp(256), {0, 127, 255, 64, 200, 1});
        layout.headerSize = 52;
        variants.push_back({"8-bit, 52-byte header, colour table after it", layout,
                            FromPalette(layout.palette, layout.pixels)});
    }
    {
        // The pixel offset tells how much of the colour table the header claims is there.
        BmpLayout layout = PaletteLayout(3, 2, 4, Ramp(16), {0, 5, 15, 9, 1, 2});
        // Sixty-four entries of four bytes would take 256 bytes, but the pixels start 64 bytes
        // after the header, at 118. Going by the count would read pixels as colours.
        layout.colorsUsed = 64;
        variants.push_back({"4-bit claiming 64 colours, holding 16", layout,
                            FromPalette(layout.palette, layout.pixels)});
        layout = PaletteLayout(3, 2, 8, {qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(200, 100, 0)},
                               {0, 1, 2, 2, 1, 0});
        // A count of 0 stands for the full 256 entries of this depth, yet the pixel offset leaves
        // room for three.
        layout.colorsUsed = 0;
        variants.push_back({"8-bit without a colour count, holding 3 colours", layout,
                            FromPalette(layout.palette, layout.pixels)});
        layout.palette.clear();
        variants.push_back({"8-bit without a colour table", layout, std::vector<Rgb>(6)});
    }
    {
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.bits = 8;
        layout.headerSize = 12;
        // Core header tables have three bytes to an entry, where the longer headers have four, so
        // 256 colours take 768 bytes.
        layout.palette = Ramp(256);
        layout.pixels = {3, 4, 5, 250, 251, 252};
        variants.push_back(
            {"OS/2 core header", layout, FromPalette(layout.palette, layout.pixels)});
        // Without a colour count, the pixel offset tells how short the table is.
        layout.palette = {qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(200, 100, 0)};
        layout.pixels = {0, 1, 2, 2, 1, 0};
        variants.push_back({"OS/2 core header, short colour table", layout,
                            FromPalette(layout.palette, layout.pixels)});
    }
    return variants;
}

TEST(BitmapVariants, LoadWithTheirColours) {
    for (const Variant& variant : Variants()) {
        SCOPED_TRACE(variant.name);
        Picture picture;
        // An error caught here fails its own variant and lets the loop go on; uncaught, it would
        // end the test and hide the variants after it.
        try {
            picture = DecodePicture(MakeBmp(variant.layout), PictureFormat::Bitmap);
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        ASSERT_TRUE(picture.IsBitmap());
        // The loop below indexes expected, which holds six colours, by the number of pixels read,
        // so a wrong size has to stop the test first.
        ASSERT_EQ(picture.Image().size(), QSize(3, 2));
        const std::vector<Rgb> colors = ColorsOf(picture);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            EXPECT_EQ(colors[i], variant.expected[i])
                << "pixel " << i << ": " << int(colors[i].r) << "," << int(colors[i].g) << ","
                << int(colors[i].b);
        }
    }
}

TEST(BitmapVariants, ZeroWidthOrHeightLoadsAsAnEmptyBitmap) {
    for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
        BmpLayout layout;
        layout.width = width;
        layout.height = height;
        const Picture picture = DecodePicture(MakeBmp(layout), PictureFormat::Bitmap);
        EXPECT_TRUE(picture.IsBitmap());
        // A bitmap without pixels is no error: it still counts as a bitmap, its image is null, and
        // asking for a pixel outside it gives black.
        EXPECT_TRUE(picture.Image().isNull());
        EXPECT_EQ(PixelColor(picture, 0, 0), Rgb{});
    }
}

TEST(BitmapVariants, FindsThePixelsWhereTheOffsetSays) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0x0c05c8, 0x00ff00};
    const QByteArray plain = MakeBmp(layout);
    const qsizetype pixels_at = 14 + 40;

    // A gap between the header and the pixels.
    QByteArray gap = plain;
    gap.insert(pixels_at, QByteArray(10, '\x77'));
    // Byte 10 is the low byte of the pixel offset. 54 + 10 = 64 fits in it, so the other three
    // bytes stay as they are. Were the gap read as pixels, its filler 0x77 would show as grey.
    gap[10] = static_cast<char>(pixels_at + 10);
    EXPECT_EQ(ColorsOf(DecodePicture(gap, PictureFormat::Bitmap)),
              (std::vector<Rgb>{{12, 5, 200}, {0, 255, 0}}));

    // An offset inside the header is refused rather than overruled.
    QByteArray inside = plain;
    inside[10] = 20;
    EXPECT_EQ(MessageOfDecoding(inside, PictureFormat::Bitmap), "Bitmap image is not valid");
}

TEST(BitmapVariants, CoreHeaderSidesAreUnsignedAndItsRowsBottomUp) {
    // Core headers store their sides in 16 bits. Read as signed, 40000 would be -25536 and 32768
    // would be -32768, which would pass for a bad width or for rows stored top down.
    const std::pair<int, int> sides[] = {{1, 40000}, {40000, 1}, {2, 32768}};
    for (const auto& [width, height] : sides) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        BmpLayout layout;
        layout.headerSize = 12;
        layout.width = width;
        layout.height = height;
        // Green, but red at the top left and blue at the bottom right.
        layout.pixels = std::vector<std::uint32_t>(std::size_t(width) * height, 0x00ff00);
        layout.pixels.front() = 0xff0000;
        layout.pixels.back() = 0x0000ff;
        const Picture picture = DecodePicture(MakeBmp(layout), PictureFormat::Bitmap);
        ASSERT_EQ(picture.Image().size(), QSize(width, height));
        EXPECT_EQ(PixelColor(picture, 0, 0), (Rgb{255, 0, 0}));
        EXPECT_EQ(PixelColor(picture, width / 2, height / 2), (Rgb{0, 255, 0}));
        EXPECT_EQ(PixelColor(picture, width - 1, height - 1), (Rgb{0, 0, 255}));
    }
}

// --- Refused bitmaps -------------------------------------------------------------------------

TEST(BitmapErrors, EachFaultGetsItsMessage) {
    // Changes a 24-bit layout of 3 x 2 pixels before it is laid out as a file, so each starting
    // file below is sound by itself and what is then patched or cut is the fault.
    const auto with = [](auto change) {
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.pixels = std::vector<std::uint32_t>(6, 0x123456);
        change(layout);
        return MakeBmp(layout);
    };
    // Rows of 9 bytes are padded to 12, so this file is 14 + 40 + 24 = 78 bytes long.
    const QByteArray good = with([](BmpLayout&) {});
    const QByteArray palette8 = with([](BmpLayout& s) {
        s.bits = 8;
        s.palette = Ramp(256);
        s.pixels = std::vector<std::uint32_t>(6, 1);
    });
    const QByteArray core = with([](BmpLayout& s) { s.headerSize = 12; });
    const QByteArray masks16 = with([](BmpLayout& s) {
        s.bits = 16;
        s.compression = kBiBitFields;
        s.masks = {0xf800, 0x07e0, 0x001f};
        s.pixels = std::vector<std::uint32_t>(6, 0x1234);
    });
    const QByteArray masks32 = with([](BmpLayout& s) {
        s.bits = 32;
        s.headerSize = 56;
        s.compression = kBiBitFields;
        s.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    });
    const QByteArray rle8 = with([](BmpLayout& s) {
        s.bits = 8;
        s.compression = kBiRle8;
        s.palette = Ramp(2);
        // The last two bytes end the bitmap. Without them the file is shorter than the data size
        // in its header, which is refused even though the six pixels are there.
        s.data = QByteArray("\x03\x01\x00\x00\x03\x01\x00\x01", 8);
    });

    // 24-bit rows this wide, as many as a file under the size cap can hold.
    constexpr std::uint32_t kWide = 16384;
    // A row takes 16384 * 3 = 49152 bytes, a multiple of four, so no padding enters the division.
    // It rounds down and leaves out the headers, so one row more cannot fit in a file under the
    // cap.
    constexpr auto kRowsTheCapHolds =
        static_cast<std::uint32_t>(kMaxPictureFileBytes / (kWide * 3));

    // Patched overwrites four bytes, low byte first, at an offset in the file: 10 is the pixel
    // offset, 14 the info header's size, 18 the width, 22 the height, 30 the compression and 46
    // the colour count. At 26 the plane count and the bit depth share the value, so 0x00180002 is
    // two planes at 24 bits. A core header has both its sides in the four bytes at 18, so
    // 0xffffffff makes them 65535 each.
    const FaultCase cases[] = {
        {"text", "Not a bitmap, just a line of text.", "Bitmap image is not valid"},
        {"wrong magic", QByteArray(good).replace(0, 2, "BA"), "Bitmap image is not valid"},
        {"only the magic", "BM", "Stream read error"},
        {"only the file header", good.first(14), "Stream read error"},
        {"info header cut", good.first(30), "Stream read error"},
        {"colour table cut", palette8.first(14 + 40 + 100), "Stream read error"},
        {"pixels one byte short", good.chopped(1), "Stream read error"},
        {"RLE data shorter than its header says", rle8.chopped(2), "Stream read error"},
        {"header size 41", Patched(good, 14, 41), "Bitmap image is not valid"},
        {"two planes", Patched(good, 26, 0x00180002), "Bitmap image is not valid"},
        {"7 bits", Patched(good, 26, 0x00070001), "Bitmap image is not valid"},
        {"2 bits", Patched(good, 26, 0x00020001), "Bitmap image is not valid"},
        {"RLE8 at 24 bits", Patched(good, 30, kBiRle8), "Bitmap image is not valid"},
        {"bit fields at 8 bits", Patched(palette8, 30, kBiBitFields), "Bitmap image is not valid"},
        {"JPEG inside", Patched(good, 30, 4), "Bitmap image is not valid"},
        {"negative width", Patched(good, 18, static_cast<std::uint32_t>(-3)),
         "Bitmap image is not valid"},
        {"300 colours", Patched(palette8, 46, 300), "Bitmap image is not valid"},
        {"RLE top-down", Patched(rle8, 22, static_cast<std::uint32_t>(-2)),
         "Bitmap image is not valid"},
        // The masks sit at 54, 58 and 62: after a 40-byte header, inside a 56-byte one.
        {"16-bit blue mask with a bit past 16", Patched(masks16, 62, 0x0100001f),
         "Bitmap image is not valid"},
        {"16-bit red mask with a gap", Patched(masks16, 54, 0xf80f), "Bitmap image is not valid"},
        {"32-bit green mask with a gap", Patched(masks32, 58, 0x00ff00ff),
         "Bitmap image is not valid"},
        {"32-bit mask of all ones", Patched(masks32, 62, 0xffffffff), "Bitmap image is not valid"},
        // The pixels of `good` start at 54 and take 24 bytes, to its end at 78.
        {"pixel offset in the file header", Patched(good, 10, 10), "Bitmap image is not valid"},
        {"pixel offset on the info header's last byte", Patched(good, 10, 53),
         "Bitmap image is not valid"},
        {"pixel offset past the end of the file", Patched(good, 10, 79),
         "Bitmap image is not valid"},
        {"pixel offset at the end of the file", Patched(good, 10, 78), "Stream read error"},
        {"pixel offset one byte late", Patched(good, 10, 55), "Stream read error"},
        {"core header 65535 x 65535", Patched(core, 18, 0xffffffff), "Bitmap image is too large"},
        {"100000 x 100000", Patched(Patched(good, 18, 100000), 22, 100000),
         "Bitmap image is too large"},
        {"one row more than the largest file holds",
         Patched(Patched(good, 18, kWide), 22, kRowsTheCapHolds + 1), "Bitmap image is too large"},
        // Run-length data says nothing about its size, so its header is capped.
        {"run-length, one row over the cap", Patched(Patched(rle8, 18, kWide), 22, kWide + 1),
         "Bitmap image is too large"},
        // Up to that the header is believed, and then the pixels are missing.
        {"as many rows as the largest file holds",
         Patched(Patched(good, 18, kWide), 22, kRowsTheCapHolds), "Stream read error"},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(MessageOfDecoding(c.bytes, PictureFormat::Bitmap), c.message) << c.name;
}

}  // namespace
}  // namespace heightconv
