/*
 * Builds icon files in memory, decodes them and checks the pixels or the error message that comes
 * out. Good icons go through DecodeIcon and are compared by size and colour, faulty ones through
 * MessageOfDecoding and by message. Most faulty inputs are one valid icon with a field overwritten
 * or its end cut off, so that a single fault decides the message. The offsets used for this depend
 * on the layout MakeIcon writes: a 6-byte header, a 16-byte entry per image, then the images.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "core/error.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"
#include "picture_checks.h"
#include "picture_test_support.h"

namespace heightconv {
namespace {

using testing::FaultCase;
using testing::IconDib;
using testing::MakeIcon;
using testing::MessageOfDecoding;
using testing::Patched;
using testing::PngBytes;

Picture DecodeIcon(const QByteArray& bytes) {
    return DecodePicture(bytes, PictureFormat::Icon);
}

TEST(Icon, ShowsTheFirstImageWithItsColours) {
    // Colours are listed row by row from the top, so the third one is expected at (0, 1).
    const QByteArray first =
        IconDib(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(12, 5, 200)});
    // Larger than the first image, so a decoder that chose the last or the biggest image would
    // fail the size check.
    const QByteArray second = IconDib(3, 3, std::vector<QRgb>(9, qRgb(1, 1, 1)));
    const Picture picture = DecodeIcon(MakeIcon({first, second}));
    EXPECT_EQ(picture.GetKind(), Picture::Kind::Icon);
    ASSERT_EQ(picture.Image().size(), QSize(2, 2));
    EXPECT_EQ(picture.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture.Image().pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(picture.Image().pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(picture.Image().pixel(1, 1), qRgb(12, 5, 200));
}

TEST(Icon, ReadsAPngImage) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgb(12, 5, 200));
    const Picture picture = DecodeIcon(MakeIcon({PngBytes(image)}));
    ASSERT_EQ(picture.Image().size(), QSize(4, 3));
    EXPECT_EQ(picture.Image().pixel(3, 2), qRgb(12, 5, 200));
}

TEST(Icon, EachFaultGetsItsMessage) {
    const QByteArray dib = IconDib(2, 2, std::vector<QRgb>(4, qRgb(9, 9, 9)));
    const QByteArray good = MakeIcon({dib});
    constexpr int kImage = 6 + 16;  // where the only image starts
    QImage wide(2, 2, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // PNG stores its sides high byte first at offsets 16 and 20, while Patched writes the low byte
    // first, so the constant is 100000 (0x000186a0) with its bytes reversed.
    const QByteArray huge_png =
        Patched(Patched(PngBytes(wide), 16, 0xa0860100, 4), 20, 0xa0860100, 4);

    // Offset 4 is the image count; 14 and 18 are the first entry's byte count and image offset.
    // With a count of 3 the directory needs 6 + 48 bytes and only 32 are left. The missing mask
    // row also lowers the entry's byte count, so the entry still fits the file and only the mask
    // is short. The height is patched to 200000 because an icon's header counts the colour rows
    // and the mask rows together.
    const FaultCase cases[] = {
        {"text", "Not an icon, just a line of text.", "Icon image is not valid"},
        {"three bytes", good.first(3), "Stream read error"},
        {"reserved word set", Patched(good, 0, 1, 2), "Icon image is not valid"},
        {"a cursor", Patched(good, 2, 2, 2), "Icon image is not valid"},
        {"no images", Patched(good, 4, 0, 2), "Icon image is not valid"},
        {"directory cut", Patched(good, 4, 3, 2).first(6 + 16 + 10), "Stream read error"},
        {"image past the end", Patched(good, 18, 4000, 4), "Stream read error"},
        {"mask rows missing", Patched(good.chopped(4), 14, dib.size() - 4, 4), "Stream read error"},
        {"16 bits", Patched(good, kImage + 14, 16, 2), "Icon image is not valid"},
        {"core header", Patched(good, kImage, 12, 4), "Icon image is not valid"},
        {"compressed", Patched(good, kImage + 16, 1, 4), "Icon image is not valid"},
        {"no width", Patched(good, kImage + 4, 0, 4), "Icon image is not valid"},
        {"100000 x 100000", Patched(Patched(good, kImage + 4, 100000, 4), kImage + 8, 200000, 4),
         "Icon image is too large"},
        {"PNG of 100000 x 100000", MakeIcon({huge_png}), "Icon image is too large"},
        {"broken PNG", MakeIcon({PngBytes(wide).first(40) + QByteArray(40, 'x')}),
         "Icon image is not valid"},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(MessageOfDecoding(c.bytes, PictureFormat::Icon), c.message) << c.name;
}

}  // namespace
}  // namespace heightconv
