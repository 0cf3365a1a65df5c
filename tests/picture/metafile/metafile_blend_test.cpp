// Gradient fills (EMR_GRADIENTFILL) and alpha blending (EMR_ALPHABLEND).

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "core/error.h"
#include "picture/metafile/metafile.h"
#include "picture/metafile/metafile_records.h"
#include "tests/picture/picture_checks.h"
#include "tests/picture/picture_test_support.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::Bytes;
using testing::EmfBuilder;
using testing::MessageOfRendering;
using testing::Patched;

using namespace metafile;

// A pixel that nothing painted: alpha is 0 as well, which tells it apart from painted black.
constexpr QRgb kNothing = 0;
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Alpha must match exactly whatever the tolerance, so an unpainted pixel is never taken for a dark
// painted one.
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// A TRIVERTEX: a point and 16-bit colour channels.
struct Vertex {
    int x;
    int y;
    std::uint16_t red;
    std::uint16_t green;
    std::uint16_t blue;
};

// Full intensity for a channel whose value is expected in the high byte: 0xff00 becomes 255.
constexpr std::uint16_t kFull = 0xff00;

// The mesh count is passed apart from the indices so that a test can claim more meshes than it
// stores. A rectangle takes two indices, its opposite corners, and a triangle three.
Bytes GradientFillRecord(const std::vector<Vertex>& vertices,
                         const std::vector<std::uint32_t>& indices, std::uint32_t meshes,
                         std::uint32_t mode) {
    Bytes payload;
    // Left at zero; the fills are expected to paint all the same, so the bounds must not clip
    // them.
    payload.I32(0).I32(0).I32(0).I32(0);  // bounds
    payload.U32(static_cast<std::uint32_t>(vertices.size())).U32(meshes).U32(mode);
    for (const Vertex& v : vertices)
        payload.I32(v.x).I32(v.y).U16(v.red).U16(v.green).U16(v.blue).U16(kFull);
    for (const std::uint32_t index : indices)
        payload.U32(index);
    return payload;
}

TEST(EnhancedMetafileGradient, ShadesRectanglesAndTriangles) {
    const Vertex red_top_left{0, 0, kFull, 0, 0};
    const Vertex blue_bottom_right{64, 64, 0, 0, kFull};
    struct Sample {
        QPoint at;
        QRgb color;
    };
    struct Case {
        const char* name;
        Bytes record;
        std::vector<Sample> samples;
    };
    // The expected colours are interpolated by position. Halfway across, at x = 32 of 64, red has
    // fallen to about 127 and blue risen to 128; in the triangle (21, 21) lies about a third of
    // the way from each corner, giving 255 / 3 = 85 per channel, and (40, 40) is past the slanted
    // edge because 40 + 40 exceeds 64. The last three cases must paint nothing at all: two claimed
    // meshes need four indices, and with two stored even the first mesh is left out.
    const Case cases[] = {
        {"left to right",
         GradientFillRecord({red_top_left, blue_bottom_right}, {0, 1}, 1, GRADIENT_FILL_RECT_H),
         {{{0, 5}, kRed}, {{32, 60}, qRgb(127, 0, 128)}, {{63, 30}, kBlue}}},
        {"top to bottom",
         GradientFillRecord({red_top_left, blue_bottom_right}, {0, 1}, 1, GRADIENT_FILL_RECT_V),
         {{{60, 0}, kRed}, {{5, 32}, qRgb(127, 0, 128)}, {{30, 63}, kBlue}}},
        {"corners given right to left keep their colours",
         GradientFillRecord({blue_bottom_right, red_top_left}, {0, 1}, 1, GRADIENT_FILL_RECT_H),
         {{{0, 5}, kRed}, {{63, 30}, kBlue}}},
        {"the high byte of each channel",
         GradientFillRecord({{0, 0, 0x12ff, 0x3400, 0x56aa}, {64, 64, 0x12ff, 0x3400, 0x56aa}},
                            {0, 1}, 1, GRADIENT_FILL_RECT_H),
         {{{32, 32}, qRgb(0x12, 0x34, 0x56)}}},
        {"a triangle",
         GradientFillRecord({{0, 0, kFull, 0, 0}, {64, 0, 0, kFull, 0}, {0, 64, 0, 0, kFull}},
                            {0, 1, 2}, 1, GRADIENT_FILL_TRIANGLE),
         {{{1, 1}, qRgb(247, 4, 4)},
          {{21, 21}, qRgb(85, 85, 85)},
          {{60, 2}, qRgb(8, 240, 12)},
          {{40, 40}, kNothing}}},
        {"two rectangles sharing a vertex",
         GradientFillRecord({{0, 0, kFull, 0, 0}, {32, 64, 0, 0, kFull}, {64, 0, kFull, 0, 0}},
                            {0, 1, 2, 1}, 2, GRADIENT_FILL_RECT_H),
         {{{0, 10}, kRed}, {{31, 10}, qRgb(4, 0, 251)}, {{63, 10}, qRgb(251, 0, 4)}}},
        {"a corner that is not there",
         GradientFillRecord({red_top_left, blue_bottom_right}, {0, 2}, 1, GRADIENT_FILL_RECT_H),
         {{{5, 5}, kNothing}, {{60, 60}, kNothing}}},
        {"an unknown mode",
         GradientFillRecord({red_top_left, blue_bottom_right}, {0, 1}, 1, 3),
         {{{5, 5}, kNothing}}},
        {"more meshes than the record holds",
         GradientFillRecord({red_top_left, blue_bottom_right}, {0, 1}, 2, GRADIENT_FILL_RECT_H),
         {{{5, 5}, kNothing}}},
    };
    for (const Case& c : cases) {
        const QImage image =
            RenderMetafile(EmfBuilder(64, 64).Record(EMR_GRADIENTFILL, c.record).Finish());
        for (const Sample& s : c.samples) {
            // The tolerance of 4 covers rounding and the half pixel between a pixel's corner and
            // its centre, which is about 2 levels across 64 pixels.
            EXPECT_TRUE(Near(image.pixel(s.at), s.color, 4))
                << c.name << " at " << s.at.x() << "," << s.at.y() << ": " << std::hex
                << image.pixel(s.at);
        }
    }
}

// A record's size does not limit its work: 100 meshes reuse the same corners and need at most 1200
// bytes of indices, yet each rectangle covers 4096 x 4096 pixels, about 1.7 billion in all.
// Rendering must end with the error for rectangles and triangles alike.
TEST(EnhancedMetafileGradient, CountsItsWorkAgainstTheBudget) {
    for (const std::uint32_t mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_TRIANGLE}) {
        // Shading the largest picture over and over.
        const std::vector<Vertex> corners = {
            {0, 0, kFull, 0, 0}, {4096, 4096, 0, 0, kFull}, {0, 8192, 0, kFull, 0}};
        std::vector<std::uint32_t> indices;
        const std::uint32_t meshes = 100;
        for (std::uint32_t i = 0; i < meshes; ++i) {
            indices.insert(indices.end(), {0, 1});
            if (mode == GRADIENT_FILL_TRIANGLE)
                indices.push_back(2);
        }
        EmfBuilder emf(4096, 4096);
        emf.Record(EMR_GRADIENTFILL, GradientFillRecord(corners, indices, meshes, mode));
        EXPECT_EQ(MessageOfRendering(emf.Finish()), "Metafile is too complex") << "mode " << mode;
    }
}

// How a test spoils the bitmap it blends.
struct Damage {
    qsizetype bitsCut = 0;   // bytes left off the end of the pixel bits
    // Zero leaves the header alone, so a header that claims a width of exactly 0 cannot be asked
    // for.
    std::int32_t width = 0;  // a width the header claims instead of the real one
};

// EMR_ALPHABLEND of the bitmap stretched over the whole 40 x 20 picture, over a red background.
QImage AlphaBlended(const BmpLayout& layout, std::uint8_t constant_alpha, std::uint8_t format,
                    const Damage& damage = {}) {
    QByteArray dib = testing::MakeDib(layout);
    // Only the header changes here; the pixel bits and the source size written further down keep
    // the real width.
    if (damage.width != 0)
        dib = Patched(dib, 4, static_cast<std::uint32_t>(damage.width));
    // Cut before the sizes are worked out, so the record truthfully states how many bytes it holds
    // and only the bitmap's own dimensions ask for more.
    dib.chop(damage.bitsCut);
    // The bits are taken to follow the 40-byte header directly, so this helper suits only layouts
    // without a palette, such as 24 and 32 bits.
    const std::uint32_t info_bytes = 40;
    // Offsets in a record count from its start, so the 8 bytes of type and size come on top of the
    // payload. The 100 are 16 for bounds, 16 target, 4 blend function, 8 origin, 24 transform, 8
    // background and usage, 16 offsets and sizes, and 8 source size.
    const std::uint32_t bmi_at = 8 + 100;  // record header and fixed fields
    const auto bits_bytes = static_cast<std::uint32_t>(dib.size() - info_bytes);
    Bytes payload;
    payload.I32(0).I32(0).I32(0).I32(0);    // bounds
    payload.I32(0).I32(0).I32(40).I32(20);  // target
    payload.U8(AC_SRC_OVER).U8(0).U8(constant_alpha).U8(format);
    payload.I32(0).I32(0);                              // source origin
    payload.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);  // source transform
    payload.U32(0).U32(0);                              // background, DIB_RGB_COLORS
    payload.U32(bmi_at).U32(info_bytes).U32(bmi_at + info_bytes).U32(bits_bytes);
    // A negative height only marks top-down rows; the source rectangle needs the plain number of
    // rows.
    payload.I32(layout.width).I32(std::abs(layout.height));
    payload.Raw(dib);

    EmfBuilder emf(40, 20);
    // The new brush becomes object 1, which the next record selects. The null pen keeps an outline
    // off the rectangle, and the rectangle comes before the blend so that there is opaque red to
    // blend with.
    emf.Record(EMR_CREATEBRUSHINDIRECT,
               {1, 0, static_cast<std::int32_t>(testing::ColorRef(255, 0, 0)), 0});
    emf.Record(EMR_SELECTOBJECT, {1});
    emf.Record(EMR_SELECTOBJECT, {static_cast<std::int32_t>(NULL_PEN)});
    emf.Record(EMR_RECTANGLE, {0, 0, 40, 20});
    emf.Record(EMR_ALPHABLEND, payload);
    return RenderMetafile(emf.Finish());
}

// Width and height keep the layout's defaults. One colour stretched over the whole target makes
// the result independent of how scaling picks its pixels.
BmpLayout OnePixel(int bits, std::uint32_t value) {
    BmpLayout layout;
    layout.bits = bits;
    layout.pixels = {value};
    return layout;
}

// The result is source plus red times the rest of the alpha. A constant of 128 turns blue 255 into
// 128 and leaves red at 127. With both alphas, 128 x 128 / 255 is about 64, so blue is 64 and red
// 255 - 64 = 191. A pixel with alpha 0 but white channels must add nothing; simply adding it would
// turn the red white.
TEST(EnhancedMetafileAlphaBlend, BlendsByConstantAndPerPixelAlpha) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::uint8_t constantAlpha;
        std::uint8_t format;
        QRgb expected;
    };
    // 32-bit pixels are 0xAARRGGBB, premultiplied.
    const Case cases[] = {
        {"constant alpha only", OnePixel(24, 0x0000ff), 128, 0, qRgb(127, 0, 128)},
        {"the bitmap's alpha", OnePixel(32, 0x80000080), 255, AC_SRC_ALPHA, qRgb(127, 0, 128)},
        {"both", OnePixel(32, 0x80000080), 128, AC_SRC_ALPHA, qRgb(191, 0, 64)},
        {"the bitmap's alpha unused", OnePixel(32, 0x000000ff), 255, 0, kBlue},
        {"no alpha in a 24-bit bitmap", OnePixel(24, 0x0000ff), 255, AC_SRC_ALPHA, kBlue},
        {"colours beyond their alpha", OnePixel(32, 0x00ffffff), 255, AC_SRC_ALPHA, kRed},
        {"fully transparent", OnePixel(24, 0x0000ff), 0, 0, kRed},
    };
    for (const Case& c : cases) {
        const QRgb pixel = AlphaBlended(c.layout, c.constantAlpha, c.format).pixel(20, 10);
        EXPECT_TRUE(Near(pixel, c.expected, 2)) << c.name << ": " << std::hex << pixel;
    }
}

TEST(EnhancedMetafileAlphaBlend, ReadsRowsInTheirStoredOrder) {
    // The pixels are listed top row first for either sign, so both heights must show the same
    // picture, green above blue.
    for (const int height : {2, -2}) {  // bottom-up, top-down
        BmpLayout layout;
        layout.bits = 32;
        layout.height = height;
        layout.pixels = {0xff00ff00, 0xff0000ff};  // green above blue
        const QImage image = AlphaBlended(layout, 255, AC_SRC_ALPHA);
        // Each source row covers 10 of the 20 target rows; rows 2 and 17 lie well away from the
        // seam, where scaling might mix the two colours.
        EXPECT_EQ(image.pixel(20, 2), qRgb(0, 255, 0)) << height;
        EXPECT_EQ(image.pixel(20, 17), kBlue) << height;
    }
}

// An unreadable bitmap drops only its own record: rendering still finishes, and the red painted
// before it stays.
TEST(EnhancedMetafileAlphaBlend, SkipsABitmapItCannotRead) {
    struct Case {
        const char* name;
        Damage damage;
    };
    // Two opaque blue pixels, 8 bytes of bits. Drawing them under either format would turn the
    // sampled centre blue.
    BmpLayout blue = OnePixel(32, 0xff0000ff);
    blue.width = 2;
    blue.pixels.push_back(0xff0000ff);
    // Cutting 4 bytes leaves half of the row. A width of 1 << 20 needs 4 MB of bits, and
    // 0x7fffffff times 4 bytes overflows 32 bits, so the size has to be worked out in a wider type
    // to be refused.
    const Case cases[] = {
        {"bits cut short", {4, 0}},
        {"wider than its bits", {0, 1 << 20}},
        {"wider than any picture", {0, 0x7fffffff}},
        {"no width", {0, -1}},
    };
    for (const Case& c : cases) {
        // AC_SRC_OVER is 0, so as a format it means no per-pixel alpha; the damaged bitmap is
        // tried both with and without it.
        for (const std::uint8_t format : {AC_SRC_OVER, AC_SRC_ALPHA}) {
            const QImage image = AlphaBlended(blue, 255, format, c.damage);
            EXPECT_EQ(image.pixel(20, 10), kRed) << c.name << ", format " << int{format};
        }
    }
}

}  // namespace
}  // namespace heightconv
