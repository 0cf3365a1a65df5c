#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>

#include "core/error.h"
#include "picture_test_support.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"

namespace heightconv {
namespace {

using testing::Bytes;
using testing::IconDib;
using testing::MakeIcon;

Picture DecodeIcon(const QByteArray& bytes) {
    return DecodePicture(bytes, PictureFormat::Icon);
}

std::string ErrorOfDecoding(const QByteArray& bytes) {
    try {
        DecodeIcon(bytes);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Icon, ShowsTheFirstImageWithItsColours) {
    const QByteArray first =
        IconDib(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(12, 5, 200)});
    const QByteArray second = IconDib(3, 3, std::vector<QRgb>(9, qRgb(1, 1, 1)));
    const Picture picture = DecodeIcon(MakeIcon({first, second}));
    EXPECT_EQ(picture.kind(), Picture::Kind::Icon);
    ASSERT_EQ(picture.image().size(), QSize(2, 2));
    EXPECT_EQ(picture.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture.image().pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(picture.image().pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(picture.image().pixel(1, 1), qRgb(12, 5, 200));
}

TEST(Icon, ReadsAPngImage) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgb(12, 5, 200));
    const Picture picture = DecodeIcon(MakeIcon({Png(image)}));
    ASSERT_EQ(picture.image().size(), QSize(4, 3));
    EXPECT_EQ(picture.image().pixel(3, 2), qRgb(12, 5, 200));
}

TEST(Icon, EachFaultGetsItsMessage) {
    const QByteArray dib = IconDib(2, 2, std::vector<QRgb>(4, qRgb(9, 9, 9)));
    const QByteArray good = MakeIcon({dib});
    const auto patched = [](QByteArray bytes, int at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    constexpr int kImage = 6 + 16;  // where the only image starts
    QImage wide(2, 2, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QByteArray huge_png = patched(patched(Png(wide), 16, 0xa0860100, 4), 20, 0xa0860100, 4);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"text", "Not an icon, just a line of text.", "Icon image is not valid"},
        {"three bytes", good.first(3), "Stream read error"},
        {"reserved word set", patched(good, 0, 1, 2), "Icon image is not valid"},
        {"a cursor", patched(good, 2, 2, 2), "Icon image is not valid"},
        {"no images", patched(good, 4, 0, 2), "Icon image is not valid"},
        {"directory cut", patched(good, 4, 3, 2).first(6 + 16 + 10), "Stream read error"},
        {"image past the end", patched(good, 18, 4000, 4), "Stream read error"},
        {"mask rows missing", patched(good.chopped(4), 14, dib.size() - 4, 4), "Stream read error"},
        {"16 bits", patched(good, kImage + 14, 16, 2), "Icon image is not valid"},
        {"core header", patched(good, kImage, 12, 4), "Icon image is not valid"},
        {"compressed", patched(good, kImage + 16, 1, 4), "Icon image is not valid"},
        {"no width", patched(good, kImage + 4, 0, 4), "Icon image is not valid"},
        {"100000 x 100000", patched(patched(good, kImage + 4, 100000, 4), kImage + 8, 200000, 4),
         "Icon image is too large"},
        {"PNG of 100000 x 100000", MakeIcon({huge_png}), "Icon image is too large"},
        {"broken PNG", MakeIcon({Png(wide).first(40) + QByteArray(40, 'x')}),
         "Icon image is not valid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfDecoding(c.bytes), c.message) << c.name;
}

}  // namespace
}  // namespace heightconv
