// Bitmaps decoded from their file as it is read, in chunks, and the size cap of each kind of
// picture file.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/error.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"
#include "picture_checks.h"
#include "picture_test_support.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::kBiRle8;
using testing::MakeBmp;
using testing::MessageOf;
using testing::ToRgb;
using testing::WriteFile;

std::vector<QRgb> Grays() {
    std::vector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, i, 255 - i));
    return palette;
}

// A picture whose every pixel differs from its neighbours, so a row or chunk read to the wrong
// place shows. `Level` is its palette index or grey.
int Level(int x, int y) {
    return (x * 7 + y * 13) % 251;
}

BmpLayout Patterned(int width, int height, int bits) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    if (bits == 8)
        layout.palette = Grays();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto level = static_cast<std::uint32_t>(Level(x, y));
            layout.pixels.push_back(bits == 8 ? level : level << 16 | level << 8 | level);
        }
    }
    return layout;
}

Rgb ExpectedColor(const BmpLayout& layout, int x, int y) {
    const int level = Level(x, y);
    return layout.bits == 8
               ? ToRgb(layout.palette[level])
               : Rgb{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                     static_cast<std::uint8_t>(level)};
}

// Run-length rows of pairs of pixels, each row ended, then the end of the bitmap.
BmpLayout PatternedRuns(int width, int height) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = 8;
    layout.compression = kBiRle8;
    layout.palette = Grays();
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        for (int x = 0; x < width; x += 2) {
            layout.data.append('\x02');
            layout.data.append(static_cast<char>(Level(x, y)));
        }
        layout.data.append(QByteArray("\x00\x00", 2));
    }
    layout.data.append(QByteArray("\x00\x01", 2));
    return layout;
}

class BitmapFileTest : public ::testing::Test {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) const {
        return WriteFile(dir_.filePath(name), bytes);
    }
    // A file of `size` zero bytes that takes no disk space.
    QString Sparse(const QString& name, qint64 size) const {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            std::abort();
        return file.fileName();
    }

    QTemporaryDir dir_;
};

TEST_F(BitmapFileTest, ReadsEveryPixelWhereverTheChunksEnd) {
    struct Case {
        const char* name;
        BmpLayout layout;
        bool runs;  // pixels come in pairs
    };
    const Case cases[] = {
        {"within one chunk", Patterned(5, 3, 24), false},
        {"over many chunks", Patterned(1001, 300, 8), false},
        {"rows wider than two chunks", Patterned(50000, 2, 24), false},
        {"run-length data over many chunks", PatternedRuns(500, 400), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = LoadPicture(Write("p.bmp", MakeBmp(c.layout)));
        ASSERT_EQ(picture.Image().size(), QSize(c.layout.width, c.layout.height));
        for (int y = 0; y < c.layout.height; ++y) {
            for (int x = 0; x < c.layout.width; ++x) {
                const Rgb expected = ExpectedColor(c.layout, c.runs ? x & ~1 : x, y);
                ASSERT_EQ(PixelColor(picture, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(BitmapFileTest, OnlyBitmapsMayBeLargerThanTheDrawingCap) {
    const qint64 over = kMaxDrawingFileBytes + 1;
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        // Read, and found not to be a bitmap: its size was no reason to refuse it.
        {"big.bmp", "Bitmap image is not valid"},
        {"big.ico", "File too large"},
        {"big.emf", "File too large"},
        {"big.wmf", "File too large"},
    };
    for (const Case& c : cases) {
        const QString path = Sparse(c.name, over);
        const std::string error = MessageOf([&] { LoadPicture(path); });
        EXPECT_TRUE(error.ends_with(c.message)) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace heightconv
