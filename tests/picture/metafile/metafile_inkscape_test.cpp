// Metafiles written by Inkscape, drawn and held against what Inkscape itself shows. How the
// files were made is in tests/data/inkscape/README.md.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>

#include "picture/picture_loading.h"

namespace heightconv {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

QString Corpus(const QString& name) {
    return QStringLiteral(HEIGHTCONV_TESTDATA_DIR "/inkscape/") + name;
}

QImage OnWhite(const QImage& image) {
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter(&result).drawImage(0, 0, image);
    return result;
}

// Our rendering of a corpus file, over white as Inkscape's PNGs are seen.
QImage Rendered(const QString& name) {
    return OnWhite(LoadPicture(Corpus(name)).Image());
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool Ink(QRgb pixel) {
    return qGray(pixel) < 200;
}

// Pixels where one rendering has ink and the other none anywhere within a pixel of there.
// Inkscape smooths its edges and we do not, so only a difference of shape counts.
int ShapeDifferences(const QImage& ours, const QImage& theirs) {
    int count = 0;
    const int width = std::min(ours.width(), theirs.width());
    const int height = std::min(ours.height(), theirs.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool ink_near = false;
            bool blank_near = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint at(x + dx, y + dy);
                    if (!theirs.rect().contains(at))
                        continue;
                    const QRgb pixel = theirs.pixel(at);
                    (qGray(pixel) < 250 ? ink_near : blank_near) = true;
                }
            }
            const bool ink = Ink(ours.pixel(x, y));
            if ((ink && !ink_near) || (!ink && !blank_near))
                ++count;
        }
    }
    return count;
}

TEST(InkscapeMetafile, DrawsTheShapesInkscapeDraws) {
    // The WMF files are left out where Inkscape wrote less into them than into its PNG.
    for (const char* name : {"figures.emf", "text.emf", "text.wmf", "dashes.emf", "gradient.emf"}) {
        const QImage ours = Rendered(name);
        const QString stem = QString::fromLatin1(name).section('.', 0, 0);
        const QImage theirs = OnWhite(QImage(Corpus(stem + ".png")));
        ASSERT_FALSE(theirs.isNull()) << name;
        // Inkscape's EMF frame is a pixel or two larger than its page, never smaller.
        EXPECT_GE(ours.width(), theirs.width()) << name;
        EXPECT_GE(ours.height(), theirs.height()) << name;
        EXPECT_LE(ShapeDifferences(ours, theirs), theirs.width() * theirs.height() / 500) << name;
    }
}

TEST(InkscapeMetafile, KeepsTheFiguresOfAPathApart) {
    // figures.svg: a frame from (10,10) to (70,50) around a hole from (30,20) to (50,40),
    // stroked; the same again from x = 90 with open figures and no stroke. A line joining the
    // first figure to the second would cross the frame, or cut a sliver out of it.
    struct Case {
        const char* file;
        QPoint at;
        QRgb color;
        const char* what;
    };
    const Case cases[] = {
        {"figures.emf", {20, 15}, kBlue, "where a join would be stroked"},
        {"figures.emf", {95, 30}, kBlue, "where a join would cut the open frame"},
        {"figures.emf", {92, 45}, kBlue, "where a join would cut the open frame"},
        {"figures.emf", {40, 30}, kWhite, "in the hole"},
        {"figures.emf", {120, 30}, kWhite, "in the open frame's hole"},
        {"figures.emf", {10, 30}, kBlack, "on the stroke"},
        {"figures.wmf", {20, 15}, kBlue, "where a join would be stroked"},
        {"figures.wmf", {40, 30}, kWhite, "in the hole"},
        {"figures.wmf", {10, 30}, kBlack, "on the stroke"},
    };
    for (const Case& c : cases) {
        const QImage image = Rendered(c.file);
        EXPECT_EQ(image.pixel(c.at), c.color) << c.file << " " << c.what;
    }
}

TEST(InkscapeMetafile, DrawsThePensOwnDashes) {
    // dashes.svg: a 4 px line along y = 20 from x = 10, dashed 20 on and 10 off.
    const QImage image = Rendered("dashes.emf");
    for (int dash = 0; dash < 6; ++dash) {
        const int start = 10 + 30 * dash;
        for (const int x : {start + 1, start + 10, start + 18})
            EXPECT_TRUE(Ink(image.pixel(x, 20))) << "dash " << dash << " at x = " << x;
        for (const int x : {start + 22, start + 25, start + 28})
            EXPECT_FALSE(Ink(image.pixel(x, 20))) << "gap " << dash << " at x = " << x;
    }
    EXPECT_TRUE(Ink(image.pixel(20, 18)));  // 4 px wide: rows 18 to 21
    EXPECT_FALSE(Ink(image.pixel(20, 24)));
}

TEST(InkscapeMetafile, ShadesTheGradientAsInkscapeDoes) {
    // gradient.svg: red at x = 0 to blue at x = 200, all 50 px high.
    const QImage image = Rendered("gradient.emf");
    const QImage theirs(Corpus("gradient.png"));
    struct Sample {
        int x;
        QRgb color;
    };
    for (const Sample& s : {Sample{0, qRgb(255, 0, 0)}, Sample{100, qRgb(128, 0, 128)},
                            Sample{199, qRgb(0, 0, 255)}}) {
        for (const int y : {1, 25, 48}) {
            EXPECT_TRUE(Near(image.pixel(s.x, y), s.color, 4))
                << "at " << s.x << "," << y << ": " << std::hex << image.pixel(s.x, y);
        }
    }
    for (int x = 0; x < theirs.width(); x += 10)
        EXPECT_TRUE(Near(image.pixel(x, 25), theirs.pixel(x, 25), 4)) << "at x = " << x;
}

}  // namespace
}  // namespace heightconv
