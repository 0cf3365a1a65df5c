// Decoded bitmaps as the window's images: shown in place, without a copy, and kept alive by the
// image; and the toolkit-free names of picture files agreeing with Qt's.
#include "picture/image/bitmap_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <string>

#include "picture/bitmap/picture_file.h"

namespace heightconv {
namespace {

TEST(BitmapImageTest, ShowsEachFormatInPlaceWithItsColourTable) {
    struct Case {
        PixelFormat format;
        QImage::Format image;
    };
    const Case cases[] = {{PixelFormat::Mono, QImage::Format_Mono},
                          {PixelFormat::Indexed8, QImage::Format_Indexed8},
                          {PixelFormat::Rgb24, QImage::Format_RGB888},
                          {PixelFormat::Rgb32, QImage::Format_RGB32}};
    for (const Case& c : cases) {
        PixelBuffer pixels(5, 3, c.format);
        pixels.Clear();
        const bool indexed = c.format == PixelFormat::Mono || c.format == PixelFormat::Indexed8;
        if (indexed)
            pixels.SetColorTable({OpaqueArgb(1, 2, 3), OpaqueArgb(4, 5, 6)});
        const QImage image = ImageOf(pixels);
        EXPECT_EQ(image.format(), c.image) << c.image;
        EXPECT_EQ(image.size(), QSize(5, 3));
        EXPECT_EQ(image.bytesPerLine(), pixels.BytesPerLine());
        EXPECT_EQ(image.constBits(), pixels.View().bits) << "a copy of format " << c.image;
        if (indexed) {
            EXPECT_EQ(image.colorTable(), (QList<QRgb>{qRgb(1, 2, 3), qRgb(4, 5, 6)}));
        }
    }
    EXPECT_TRUE(ImageOf(PixelBuffer()).isNull());
}

TEST(BitmapImageTest, KeepsThePixelsAliveAfterTheBufferAndCopiesOnAWrite) {
    QImage image;
    const std::uint8_t* shown = nullptr;
    {
        PixelBuffer pixels(2, 1, PixelFormat::Rgb24);
        const std::uint8_t row[8] = {12, 5, 200, 250, 251, 252, 0, 0};
        std::memcpy(pixels.Line(0), row, sizeof row);
        image = ImageOf(pixels);
        shown = pixels.View().bits;
    }
    EXPECT_EQ(image.constBits(), shown);
    EXPECT_EQ(image.pixel(0, 0), qRgb(12, 5, 200));
    EXPECT_EQ(image.pixel(1, 0), qRgb(250, 251, 252));
    // The decoder's pixels are never written through an image: a write works on a copy.
    QImage painted = image;
    painted.setPixel(0, 0, qRgb(1, 1, 1));
    EXPECT_NE(painted.constBits(), shown);
    EXPECT_EQ(image.pixel(0, 0), qRgb(12, 5, 200));
}

// The window names a picture it cannot open by QDir::cleanPath(QFileInfo(path).absoluteFilePath())
// and chooses its reader by QFileInfo's file name: the toolkit-free code must agree.
TEST(PictureNamesTest, AgreeWithQt) {
    const char* const paths[] = {
        "a.bmp",
        "./sub/../a.BMP",
        "sub//a.ico",
        "/x/./y/../z.emf",
        "/../z.bmp",
        "//x.wmf",
        "/x/y/",
        "/x/y/.",
        "/",
        "heights",
        "heights.",
        "a.bmp.gz",
        "maps.bmp/h",
        ".bmp",
        "../../up.bmp",
        "sp ace/é.bmp",
        "/a/b/../../../c",
        "dir.d/",
        "x/..",
        "x/../..",
    };
    for (const char* path : paths) {
        const QString qt_path = QString::fromUtf8(path);
        EXPECT_EQ(FullPicturePath(path),
                  QDir::cleanPath(QFileInfo(qt_path).absoluteFilePath()).toStdString())
            << path;
        const QString name = QFileInfo(qt_path).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        EXPECT_EQ(PictureExtension(path), (dot < 0 ? QString() : name.mid(dot + 1)).toStdString())
            << path;
    }
}

}  // namespace
}  // namespace heightconv
