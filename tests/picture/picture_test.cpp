#include "picture/default_picture.h"
#include "picture/picture_sampling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <set>
#include <string>

#include "core/error.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/picture_loading.h"
#include "picture_checks.h"
#include "picture_test_support.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::FaultCase;
using testing::kNoFifoHere;
using testing::MakeBmp;
using testing::MakeFifo;
using testing::MessageOf;
using testing::SystemWordsForFolder;
using testing::SystemWordsForMissingFile;
using testing::WriteFile;

// Accepts a null QImage too, which is how the tests get a bitmap without pixels.
Picture BitmapOf(QImage image) {
    return Picture(Picture::Kind::Bitmap, std::move(image));
}

// In RGB32 the raw pixel value that fill() takes is the QRgb itself; an indexed format would read
// it as an index.
QImage Filled(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// --- GrayLevel -----------------------------------------------------------------------------

TEST(GrayLevel, RoundsTheMeanOfTheThreeChannels) {
    struct Case {
        Rgb color;
        int level;
    };
    // A sum divided by 3 never falls halfway between two levels, so no rule for ties is needed:
    // 1/3 goes down to 0, 2/3 up to 1, and 217/3 = 72.33 gives 72. Plain integer division would
    // fail on {1, 1, 0} and {2, 2, 1}.
    const Case cases[] = {
        {{0, 0, 0}, 0},         {{1, 0, 0}, 0},     {{1, 1, 0}, 1},
        {{2, 2, 1}, 2},         {{255, 0, 0}, 85},  {{255, 255, 0}, 170},
        {{100, 101, 102}, 101}, {{12, 5, 200}, 72}, {{255, 255, 255}, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrayLevel(c.color), c.level)
            << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
    }
}

// --- DefaultPicture ------------------------------------------------------------------------

TEST(DefaultPicture, IsA24BitGrayBitmapOf256By256) {
    const Picture picture = DefaultPicture();
    EXPECT_EQ(picture.GetKind(), Picture::Kind::Bitmap);
    EXPECT_EQ(picture.Image().format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.Width(), 256);
    EXPECT_EQ(picture.Height(), 256);
}

TEST(DefaultPicture, HoldsExactlyTheLevels63To103AsPureGray) {
    const Picture picture = DefaultPicture();
    std::set<int> levels;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const Rgb c = PixelColor(picture, x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
            levels.insert(c.r);
        }
    }
    // Comparing whole sets fails for a level outside the range as well as for any of the 41 levels
    // that no pixel has.
    std::set<int> expected;
    for (int level = 63; level <= 103; ++level)
        expected.insert(level);
    EXPECT_EQ(levels, expected);
}

TEST(DefaultPicture, NeighbouringPixelsDifferByAtMostOneLevel) {
    LevelGrid levels{};
    SampleHeightmap(DefaultPicture(), levels);
    int steepest = 0;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // Four directions cover all eight neighbours, because each pair is met from one of its
            // two ends. dx is never negative, so x needs only an upper bound, while (1, -1) can
            // leave the grid at the top and needs the check for y + dy < 0.
            for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
                if (x + dx > 255 || y + dy < 0 || y + dy > 255)
                    continue;
                steepest = std::max(steepest, std::abs(levels[x][y] - levels[x + dx][y + dy]));
            }
        }
    }
    EXPECT_LE(steepest, 1);
}

// --- PixelColor ------------------------------------------------------------------------------

TEST(PixelColor, IsBlackOutsideTheBitmap) {
    QImage image = Filled(3, 2, qRgb(9, 8, 7));
    const Picture picture = BitmapOf(image);
    // The image is 3 x 2, so x = 3 and y = 2 are the first coordinates past its edges. The INT_MIN
    // and INT_MAX pairs could overflow an offset that was computed before the range check.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1},      {3, 0},       {0, 2},
                                           {3, 2},  {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MIN}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(PixelColor(picture, x, y), Rgb{}) << x << "," << y;
    EXPECT_EQ(PixelColor(picture, 2, 1), (Rgb{9, 8, 7}));
    // A null image measures 0 x 0, so even (0, 0) lies outside it.
    EXPECT_EQ(PixelColor(BitmapOf(QImage()), 0, 0), Rgb{});
}

TEST(PixelColor, ReadsEachImageFormatLikeQt) {
    // Our scanline readers against QImage::pixel, for every layout a Picture may hold.
    QImage source(4, 3, QImage::Format_ARGB32);
    // Four colours along the diagonals of a four-pixel-wide image put each of them in every row,
    // at a different x each time.
    const QRgb colors[] = {qRgba(12, 5, 200, 255), qRgba(255, 0, 0, 255), qRgba(1, 2, 3, 0),
                           qRgba(250, 251, 252, 128)};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, colors[(x + y) % 4]);
    }
    // Mono and MonoLSB differ in which end of a byte holds the first pixel, and they and Indexed8
    // look their colours up in a table.
    const QImage::Format formats[] = {
        QImage::Format_RGB32,    QImage::Format_ARGB32,   QImage::Format_RGB888,
        QImage::Format_Indexed8, QImage::Format_Mono,     QImage::Format_MonoLSB,
        QImage::Format_RGB16,    QImage::Format_RGBA8888, QImage::Format_Grayscale8,
    };
    for (const QImage::Format format : formats) {
        const QImage image = source.convertToFormat(format);
        const Picture picture = BitmapOf(image);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // The expected colour comes from the converted image, not from the source, because
                // RGB16 and the 1-bit formats cannot hold the original colours.
                const QRgb expected = image.pixel(x, y);
                EXPECT_EQ(PixelColor(picture, x, y),
                          (Rgb{static_cast<std::uint8_t>(qRed(expected)),
                               static_cast<std::uint8_t>(qGreen(expected)),
                               static_cast<std::uint8_t>(qBlue(expected))}))
                    << "format " << format << " at " << x << "," << y;
            }
        }
    }
}

TEST(PixelColor, KeepsTheColourOfATransparentPixel) {
    // ARGB32 stores the channels without multiplying them by alpha, so 12, 5, 200 is still in
    // memory at alpha 0. A premultiplied format would have lost it.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(12, 5, 200, 0));
    EXPECT_EQ(PixelColor(BitmapOf(image), 0, 0), (Rgb{12, 5, 200}));
}

TEST(PixelColor, ReadsAnIndexPastTheColourTableAsBlack) {
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(1, 2, 3)});
    // The indices are written through bits() because setPixel() refuses one that the table lacks.
    // With a single entry in the table, 0 is the last valid index.
    image.bits()[0] = 0;
    image.bits()[1] = 5;
    EXPECT_EQ(PixelColor(BitmapOf(image), 0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelColor(BitmapOf(image), 1, 0), Rgb{});
}

// --- SampleHeightmap -----------------------------------------------------------------------

TEST(SampleHeightmap, IsZeroBeyondASmallPicture) {
    // The 7s make a cell that sampling leaves alone distinguishable from one it sets to 0.
    LevelGrid levels;
    for (auto& column : levels)
        column.fill(7);
    SampleHeightmap(BitmapOf(Filled(100, 50, qRgb(255, 255, 255))), levels);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            ASSERT_EQ(levels[x][y], x < 100 && y < 50 ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(SampleHeightmap, TakesTheTopLeftQuarterOfALargePictureColumnByColumn) {
    // Each pixel's level encodes its position, so a swapped or shifted index shows.
    QImage image(512, 512, QImage::Format_RGB32);
    // One step in x changes the level by 7 and one in y by 13, so level(1, 0) = 7 but level(0, 1)
    // = 13. Shrinking the picture to fit the grid, in place of cropping it, would put level(2, 0)
    // = 14 at x = 1.
    const auto level = [](int x, int y) { return (x * 7 + y * 13) % 256; };
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x)
            image.setPixel(x, y, qRgb(level(x, y), level(x, y), level(x, y)));
    }
    LevelGrid levels{};
    SampleHeightmap(BitmapOf(image), levels);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(levels[x][y], level(x, y)) << x << "," << y;
    }
}

TEST(SampleHeightmap, StoresTheGrayLevelOfEachPixel) {
    struct Case {
        QRgb color;
        int level;
    };
    // With unequal channels, taking one channel for the mean would show: 12, 5 and 200 are all
    // different from 72.
    const Case cases[] = {
        {qRgb(12, 5, 200), 72}, {qRgb(255, 255, 255), 255}, {qRgb(255, 0, 0), 85}};
    for (const Case& c : cases) {
        LevelGrid levels{};
        SampleHeightmap(BitmapOf(Filled(256, 256, c.color)), levels);
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y)
                ASSERT_EQ(levels[x][y], c.level) << x << "," << y;
        }
    }
}

TEST(SampleHeightmap, ClearsEverythingForAnEmptyBitmap) {
    LevelGrid levels;
    for (auto& column : levels)
        column.fill(7);
    SampleHeightmap(BitmapOf(QImage()), levels);
    for (const auto& column : levels) {
        for (const auto level : column)
            ASSERT_EQ(level, 0);
    }
}

// --- Pictures that are not bitmaps ---------------------------------------------------------

TEST(NotABitmap, RefusesPixelsAndSamplingWithoutTouchingTheGrid) {
    // White and larger than the grid, so a cell written before the refusal would hold 255 and no
    // longer 7.
    const QImage shown = Filled(300, 300, qRgb(255, 255, 255));
    for (const Picture::Kind kind : {Picture::Kind::Icon, Picture::Kind::Metafile}) {
        const Picture picture(kind, shown);
        const std::string message = "Can only modify an image if it contains a bitmap";
        EXPECT_EQ(MessageOf([&] { PixelColor(picture, 0, 0); }), message);
        // These coordinates are outside the image, yet the answer is the refusal and not black, so
        // the kind has to be checked before the range.
        EXPECT_EQ(MessageOf([&] { PixelColor(picture, -5, 1000); }), message);
        LevelGrid levels;
        for (auto& column : levels)
            column.fill(7);
        EXPECT_EQ(MessageOf([&] { SampleHeightmap(picture, levels); }), message);
        for (const auto& column : levels) {
            for (const auto level : column)
                ASSERT_EQ(level, 7);
        }
    }
}

// --- LoadPicture: extensions and files -----------------------------------------------------

class LoadPictureTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const {
        return WriteFile(Path(name), bytes);
    }
    // A row takes 2 * 3 = 6 bytes and is padded to 8, which makes the file 14 + 40 + 8 = 62 bytes
    // long. The first pixel, 0x0c05c8, is 12, 5, 200.
    static QByteArray SmallBitmap() {
        BmpLayout layout;
        layout.width = 2;
        layout.height = 1;
        layout.pixels = {0x0c05c8, 0xff0000};
        return MakeBmp(layout);
    }

    // Each test gets its own fixture and so its own directory, which is deleted with it; file
    // names need to be unique only within a test.
    QTemporaryDir dir_;
};

TEST_F(LoadPictureTest, RefusesAnUnknownExtensionBeforeOpeningTheFile) {
    // None of these files exists, so any other message would mean it was opened.
    struct Case {
        const char* name;
        const char* message;
    };
    // Only the part after the last dot of the file name counts: .bmp.gz yields gz, and a dot in a
    // directory name yields nothing. The message keeps the letter case of the name.
    const Case cases[] = {
        {"heights.jpg", "Unknown picture file extension (.jpg)"},
        {"heights.Jpeg", "Unknown picture file extension (.Jpeg)"},
        {"heights", "Unknown picture file extension (.)"},
        {"heights.", "Unknown picture file extension (.)"},
        {"heights.bmp.gz", "Unknown picture file extension (.gz)"},
        {"maps.bmp/heights", "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { LoadPicture(Path(c.name)); }), c.message);
}

TEST_F(LoadPictureTest, ChoosesTheReaderByExtensionInAnyCase) {
    const QByteArray bitmap = SmallBitmap();
    for (const char* name : {"a.bmp", "b.BMP", "c.Bmp"}) {
        const Picture picture = LoadPicture(Write(name, bitmap));
        EXPECT_TRUE(picture.IsBitmap()) << name;
        EXPECT_EQ(PixelColor(picture, 0, 0), (Rgb{12, 5, 200})) << name;
    }
    // The same bytes under another extension go to another reader.
    EXPECT_EQ(MessageOf([&] { LoadPicture(Write("d.ICO", bitmap)); }), "Icon image is not valid");
    EXPECT_EQ(MessageOf([&] { LoadPicture(Write("e.Emf", bitmap)); }), "Metafile is not valid");
    EXPECT_EQ(MessageOf([&] { LoadPicture(Write("f.wmf", bitmap)); }), "Metafile is not valid");
}

TEST_F(LoadPictureTest, NamesAMissingFileByItsFullPath) {
    const QString path = Path("missing.bmp");
    EXPECT_EQ(MessageOf([&] { LoadPicture(path); }),
              "Cannot open file \"" + path.toStdString() + "\". " + SystemWordsForMissingFile());

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const std::string relative = MessageOf([] { LoadPicture("sub/../missing.bmp"); });
    QDir::setCurrent(previous);
    EXPECT_EQ(relative, "Cannot open file \"" + QDir(dir_.path()).canonicalPath().toStdString() +
                            "/missing.bmp\". " + SystemWordsForMissingFile());
}

TEST_F(LoadPictureTest, RefusesWhatIsNotARegularFile) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.bmp"));
    EXPECT_EQ(
        MessageOf([&] { LoadPicture(Path("folder.bmp")); }),
        "Cannot open file \"" + Path("folder.bmp").toStdString() + "\". " + SystemWordsForFolder());

    // A FIFO without a writer would block a plain open for ever.
    const QString fifo = Path("pipe.bmp");
    if (!MakeFifo(fifo.toStdString()))
        GTEST_SKIP() << kNoFifoHere;
    EXPECT_EQ(MessageOf([&] { LoadPicture(fifo); }),
              "Cannot open file \"" + fifo.toStdString() + "\". Not a regular file");

    const QString device = Path("null.bmp");
    ASSERT_TRUE(QFile::link("/dev/null", device));
    EXPECT_EQ(MessageOf([&] { LoadPicture(device); }),
              "Cannot open file \"" + device.toStdString() + "\". Not a regular file");
}

TEST_F(LoadPictureTest, RefusesAFileLargerThanTheCapWithoutReadingIt) {
    // Sparse, so it costs no disk space.
    const QString path = Path("huge.bmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Extending the empty file takes it one byte past the cap without writing any data.
    ASSERT_TRUE(file.resize(kMaxPictureFileBytes + 1));
    file.close();
    EXPECT_EQ(MessageOf([&] { LoadPicture(path); }),
              "Cannot open file \"" + path.toStdString() + "\". File too large");
}

TEST_F(LoadPictureTest, ReportsEachReadersFailure) {
    // A one-pixel bitmap whose header then claims 100000 x 100000 (0x186a0) pixels.
    BmpLayout one;
    one.pixels = {0};
    QByteArray too_large = MakeBmp(one);
    // Width and height follow the 14-byte file header and the info header's own 4-byte size, so
    // they start at 18 and 22. The length 4 is passed because the last byte is 0 and would
    // otherwise be taken for the end of the string.
    for (const int at : {18, 22})
        too_large.replace(at, 4, QByteArray("\xa0\x86\x01\x00", 4));

    // Chopping two bytes off SmallBitmap() removes nothing but the padding of its only row, and
    // that must already count as a read error.
    const FaultCase cases[] = {
        {"garbage.bmp", "This is plain text and not a picture of any kind.",
         "Bitmap image is not valid"},
        {"truncated.bmp", SmallBitmap().chopped(2), "Stream read error"},
        {"empty.bmp", "", "Stream read error"},
        {"huge.bmp", too_large, "Bitmap image is too large"},
        {"garbage.ico", "This is plain text and not a picture of any kind.",
         "Icon image is not valid"},
        {"garbage.emf", "This is plain text and not a picture of any kind.",
         "Metafile is not valid"},
        {"short.wmf", "\xd7\xcd", "Stream read error"},
    };
    for (const FaultCase& c : cases) {
        EXPECT_EQ(MessageOf([&] { LoadPicture(Write(c.name, c.bytes)); }), c.message) << c.name;
    }
}

TEST_F(LoadPictureTest, LoadsEachKindOfPicture) {
    const QByteArray icon = testing::MakeIcon({testing::IconDib(1, 1, {qRgb(1, 2, 3)})});
    const QByteArray emf = testing::EmfBuilder(96, 48).Finish();
    // At 1440 units per inch, 1440 units are 96 pixels and 720 are 48, so both metafiles must come
    // out at 96 x 48.
    const QByteArray wmf = testing::WmfBuilder(1440, 720, 1440).Finish();

    const Picture bitmap = LoadPicture(Write("p.bmp", SmallBitmap()));
    EXPECT_EQ(bitmap.GetKind(), Picture::Kind::Bitmap);
    EXPECT_EQ(bitmap.Image().size(), QSize(2, 1));
    EXPECT_EQ(LoadPicture(Write("p.ico", icon)).GetKind(), Picture::Kind::Icon);
    const Picture enhanced = LoadPicture(Write("p.emf", emf));
    EXPECT_EQ(enhanced.GetKind(), Picture::Kind::Metafile);
    EXPECT_EQ(enhanced.Image().size(), QSize(96, 48));
    const Picture placeable = LoadPicture(Write("p.wmf", wmf));
    EXPECT_EQ(placeable.GetKind(), Picture::Kind::Metafile);
    EXPECT_EQ(placeable.Image().size(), QSize(96, 48));
}

}  // namespace
}  // namespace heightconv
