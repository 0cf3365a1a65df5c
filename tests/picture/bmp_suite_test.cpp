// The BMP Suite corpus: every file of it loads or fails with one of our messages, and the good
// ones look as the reference renderings and Qt's reader say.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "core/error.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"
#include "picture_checks.h"

namespace heightconv {
namespace {

using testing::ToRgb;

const QString kBmpSuite = QStringLiteral(HEIGHTCONV_TESTDATA_DIR "/bmpsuite");

// A missing folder gives an empty list, not an error, so callers check the count before they loop;
// without that a test would pass having read nothing. Sorting by name keeps the order of failures
// the same from run to run.
QStringList CorpusFiles(const QString& folder) {
    const QDir dir(kBmpSuite + "/" + folder);
    QStringList files;
    for (const QString& name : dir.entryList({"*.bmp"}, QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

// Reads the same pixels twice: SampleHeightmap goes through the picture's own sampling,
// QImage::pixel through Qt, and the two must agree cell by cell once GrayLevel has reduced Qt's
// colour to a level.
TEST(BmpSuite, EveryGoodFileLoadsAndSamplesAsQtReadsIt) {
    const QStringList files = CorpusFiles("g");
    ASSERT_EQ(files.size(), 27) << "corpus not found in " << kBmpSuite.toStdString();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Picture picture = LoadPicture(file);
        ASSERT_TRUE(picture.IsBitmap());
        ASSERT_GT(picture.Width(), 0);
        LevelGrid levels{};
        SampleHeightmap(picture, levels);
        const QImage& image = picture.Image();
        // The grid is indexed column first, and only cells that the picture covers are compared: a
        // 127 x 64 picture checks 127 columns of 64 cells, while a larger one stops at 256 each
        // way.
        for (int x = 0; x < std::min(picture.Width(), 256); ++x) {
            for (int y = 0; y < std::min(picture.Height(), 256); ++y) {
                ASSERT_EQ(levels[x][y], GrayLevel(ToRgb(image.pixel(x, y)))) << x << "," << y;
            }
        }
    }
}

// Either result passes, loading or throwing an Error with a listed message. An exception of
// another type is not caught here, so it fails the test.
TEST(BmpSuite, EveryOddOrBadFileLoadsOrFailsWithOurMessage) {
    const std::set<std::string> ours = {"Bitmap image is not valid", "Bitmap image is too large",
                                        "Stream read error"};
    const QStringList files = CorpusFiles("q") + CorpusFiles("b");
    // The count covers both folders together, so a corpus with some files missing fails here
    // instead of quietly testing less.
    ASSERT_EQ(files.size(), 63);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        try {
            // Sampling sits inside the try as well: a file that loads must also survive having its
            // pixels read, and an Error thrown at that point is held to the same list of messages.
            const Picture picture = LoadPicture(file);
            LevelGrid levels{};
            SampleHeightmap(picture, levels);
        } catch (const Error& error) {
            EXPECT_TRUE(ours.contains(error.what())) << error.what();
        }
    }
}

// Here loading is itself a failure, and each file has one exact message. ADD_FAILURE does not
// return, so the remaining cases still run after a file that loads.
TEST(BmpSuite, RefusesTheClearlyBrokenFiles) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"b/badbitcount.bmp", "Bitmap image is not valid"},
        {"b/badheadersize.bmp", "Bitmap image is not valid"},
        {"b/badplanes.bmp", "Bitmap image is not valid"},
        {"b/badwidth.bmp", "Bitmap image is not valid"},
        {"b/rletopdown.bmp", "Bitmap image is not valid"},
        {"b/reallybig.bmp", "Bitmap image is too large"},
        {"b/shortfile.bmp", "Stream read error"},
    };
    for (const Case& c : cases) {
        try {
            LoadPicture(kBmpSuite + "/" + c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.file;
        }
    }
}

// Several bitmaps share one reference because they store the same picture in different ways, such
// as pal8, pal8rle and pal8topdown. Bitmap names are taken relative to g/, which is why the two
// from q/ begin with "../q/".
TEST(BmpSuite, MatchesTheReferenceRenderings) {
    struct Case {
        const char* bitmap;
        const char* reference;
        // The gap is widest at full intensity: 31 shifted left by 3 is 248, where scaling gives
        // 255, so 7 is the most that a 5-bit channel can be off. Bitmaps with 0 must match
        // exactly.
        int tolerance;  // 5-bit channels widen by a shift, the reference scales them
    };
    const Case cases[] = {
        {"pal1", "pal1", 0},
        {"pal1bg", "pal1bg", 0},
        {"pal4", "pal4", 0},
        {"pal4rle", "pal4", 0},
        {"pal4gs", "pal4gs", 0},
        {"pal8", "pal8", 0},
        {"pal8-0", "pal8", 0},
        {"pal8gs", "pal8gs", 0},
        {"pal8os2", "pal8", 0},
        {"pal8rle", "pal8", 0},
        {"pal8topdown", "pal8", 0},
        {"pal8v4", "pal8", 0},
        {"pal8v5", "pal8", 0},
        {"../q/pal8os2sp", "pal8", 0},
        {"pal8w124", "pal8w124", 0},
        {"pal8w125", "pal8w125", 0},
        {"pal8w126", "pal8w126", 0},
        {"rgb24", "rgb24", 0},
        {"rgb24pal", "rgb24", 0},
        {"rgb32", "rgb24", 0},
        {"rgb32bf", "rgb24", 0},
        {"rgb32bfdef", "rgb24", 0},
        {"../q/rgb32h52", "rgb24", 0},
        {"rgb16", "rgb16", 7},
        {"rgb16bfdef", "rgb16", 7},
        {"rgb16-565", "rgb16-565", 7},
        {"rgb16-565pal", "rgb16-565", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitmap);
        const Picture picture = LoadPicture(kBmpSuite + "/g/" + c.bitmap + ".bmp");
        const QImage reference(kBmpSuite + "/reference/" + c.reference + ".png");
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(picture.Image().size(), reference.size());
        // Holds the largest difference of any one channel over the whole picture, so a mismatch
        // gives one report per bitmap instead of one per pixel.
        int worst = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                const Rgb got = PixelColor(picture, x, y);
                const QRgb want = reference.pixel(x, y);
                worst = std::max({worst, std::abs(got.r - qRed(want)),
                                  std::abs(got.g - qGreen(want)), std::abs(got.b - qBlue(want))});
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

// q/rgba32h56.bmp holds the pixels and masks of q/rgba32-2.bmp behind a 56-byte header instead
// of a 124-byte one; its alpha makes it unlike any reference rendering.
TEST(BmpSuite, The56ByteHeaderReadsAsTheLongOne) {
    const Picture short_header = LoadPicture(kBmpSuite + "/q/rgba32h56.bmp");
    const Picture long_header = LoadPicture(kBmpSuite + "/q/rgba32-2.bmp");
    // Fixing the size first keeps two pictures that went wrong in the same way, for instance both
    // empty, from passing as equal.
    ASSERT_EQ(short_header.Image().size(), QSize(127, 64));
    EXPECT_EQ(testing::ColorsOf(short_header), testing::ColorsOf(long_header));
}

}  // namespace
}  // namespace heightconv
