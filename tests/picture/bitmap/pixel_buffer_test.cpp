// The toolkit-free bitmap library on its own: the pixel buffer, the colours and levels read from
// it, and how a picture file is named, chosen and opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "picture/bitmap/picture_file.h"
#include "picture/bitmap/pixel_buffer.h"
#include "picture/bitmap/pixel_levels.h"
#include "tests/support/scratch.h"
#include "tests/support/test_pictures.h"

namespace heightconv {
namespace {

using testing::MessageOf;

// --- the buffer ---------------------------------------------------------------------------------

TEST(PixelBufferTest, PadsEachRowTo32Bits) {
    struct Case {
        PixelFormat format;
        int width;
        std::int64_t bytesPerLine;
    };
    const Case cases[] = {
        {PixelFormat::Mono, 1, 4},     {PixelFormat::Mono, 32, 4},  {PixelFormat::Mono, 33, 8},
        {PixelFormat::Indexed8, 5, 8}, {PixelFormat::Rgb24, 3, 12}, {PixelFormat::Rgb24, 5, 16},
        {PixelFormat::Rgb32, 3, 12},   {PixelFormat::Rgb32, 1, 4},
    };
    for (const Case& c : cases) {
        const PixelBuffer pixels(c.width, 2, c.format);
        EXPECT_EQ(pixels.BytesPerLine(), c.bytesPerLine)
            << BitsPerPixel(c.format) << " bits, " << c.width << " wide";
        EXPECT_FALSE(pixels.IsNull());
        EXPECT_EQ(pixels.Width(), c.width);
        EXPECT_EQ(pixels.Height(), 2);
    }
}

TEST(PixelBufferTest, IsEmptyWhenEitherSideIsZero) {
    for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
        const PixelBuffer pixels(width, height, PixelFormat::Rgb24);
        EXPECT_TRUE(pixels.IsNull());
        EXPECT_EQ(pixels.Width(), 0);
        EXPECT_EQ(pixels.Height(), 0);
        EXPECT_EQ(pixels.View().bits, nullptr);
    }
}

TEST(PixelBufferTest, RefusesARowWiderThanAnyPictureMayBe) {
    // A row may take INT_MAX - 31 bits at most: 268,435,452 pixels of 8 bits, 67,108,863 of 32.
    EXPECT_THROW(PixelBuffer(268'435'453, 1, PixelFormat::Indexed8), std::bad_alloc);
    EXPECT_THROW(PixelBuffer(67'108'864, 1, PixelFormat::Rgb32), std::bad_alloc);
    EXPECT_THROW(PixelBuffer(INT_MAX, 1, PixelFormat::Mono), std::bad_alloc);
}

TEST(PixelBufferTest, CopiesShareThePixelsAndSharedBitsOutliveThemAll) {
    PixelBuffer pixels(3, 2, PixelFormat::Indexed8);
    pixels.Clear();
    pixels.Line(1)[2] = 7;
    const PixelBuffer copy = pixels;
    EXPECT_EQ(copy.View().bits, pixels.View().bits);
    const auto kept = pixels.SharedBits();
    pixels = PixelBuffer();
    EXPECT_EQ(copy.View().bits[copy.BytesPerLine() + 2], 7);
    const std::uint8_t* bits = copy.View().bits;
    { const PixelBuffer gone = copy; }
    EXPECT_EQ(kept.get(), bits);
    EXPECT_EQ(kept[4 + 2], 7);
}

TEST(PixelBufferTest, ClearZeroesEveryByteWithThePadding) {
    PixelBuffer pixels(5, 3, PixelFormat::Rgb24);
    for (int y = 0; y < 3; ++y)
        std::memset(pixels.Line(y), 0xAB, static_cast<std::size_t>(pixels.BytesPerLine()));
    pixels.Clear();
    const PixelView view = pixels.View();
    for (std::int64_t i = 0; i < 3 * view.bytesPerLine; ++i)
        ASSERT_EQ(view.bits[i], 0) << "byte " << i;
}

// --- colours ------------------------------------------------------------------------------------

// A 3 x 2 picture of colours that differ in every channel, in each format by hand.
const Rgb kColors[2][3] = {{{12, 5, 200}, {255, 0, 0}, {1, 2, 3}},
                           {{250, 251, 252}, {0, 0, 0}, {9, 8, 7}}};

PixelBuffer Colors(PixelFormat format) {
    PixelBuffer pixels(3, 2, format);
    pixels.Clear();
    for (int y = 0; y < 2; ++y) {
        std::uint8_t* line = pixels.Line(y);
        for (int x = 0; x < 3; ++x) {
            const Rgb c = kColors[y][x];
            if (format == PixelFormat::Rgb24) {
                line[3 * x] = c.r;
                line[3 * x + 1] = c.g;
                line[3 * x + 2] = c.b;
            } else if (format == PixelFormat::Rgb32) {
                // Any alpha: it is never read.
                const Argb word = static_cast<Argb>(x * 40) << 24 | OpaqueArgb(c.r, c.g, c.b);
                std::memcpy(line + 4 * x, &word, 4);
            } else if (format == PixelFormat::Indexed8) {
                line[x] = static_cast<std::uint8_t>(3 * y + x);
            }
        }
    }
    if (format == PixelFormat::Indexed8) {
        std::vector<Argb> table;
        for (const auto& row : kColors) {
            for (const Rgb& c : row)
                table.push_back(OpaqueArgb(c.r, c.g, c.b));
        }
        pixels.SetColorTable(table);
    }
    return pixels;
}

TEST(ColorAtTest, ReadsEachFormatAndIsBlackOutside) {
    for (const PixelFormat format :
         {PixelFormat::Rgb24, PixelFormat::Rgb32, PixelFormat::Indexed8}) {
        const PixelBuffer pixels = Colors(format);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(ColorAt(pixels.View(), x, y), kColors[y][x])
                    << BitsPerPixel(format) << " bits at " << x << ", " << y;
            }
        }
        for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MAX}})
            EXPECT_EQ(ColorAt(pixels.View(), x, y), Rgb{}) << x << ", " << y;
    }
    EXPECT_EQ(ColorAt(PixelBuffer().View(), 0, 0), Rgb{});
}

TEST(ColorAtTest, ReadsMonoLeftmostInTheHighBitAndIndicesPastTheTableAsBlack) {
    PixelBuffer pixels(10, 1, PixelFormat::Mono);
    pixels.Clear();
    pixels.Line(0)[0] = 0b1010'0000;
    pixels.Line(0)[1] = 0b0100'0000;  // pixel 9
    pixels.SetColorTable({OpaqueArgb(1, 2, 3), OpaqueArgb(200, 100, 50)});
    const Rgb off{1, 2, 3};
    const Rgb on{200, 100, 50};
    const Rgb expected[10] = {on, off, on, off, off, off, off, off, off, on};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(ColorAt(pixels.View(), x, 0), expected[x]) << x;

    PixelBuffer indexed(2, 1, PixelFormat::Indexed8);
    indexed.Line(0)[0] = 0;
    indexed.Line(0)[1] = 5;
    indexed.SetColorTable({OpaqueArgb(1, 2, 3)});
    EXPECT_EQ(ColorAt(indexed.View(), 0, 0), off);
    EXPECT_EQ(ColorAt(indexed.View(), 1, 0), Rgb{});
}

// --- levels -------------------------------------------------------------------------------------

// A level that encodes the pixel's place, so that a shifted or swapped index shows.
std::uint8_t Level(int x, int y) {
    return static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
}

PixelBuffer Grey(int width, int height) {
    PixelBuffer pixels(width, height, PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            std::memset(pixels.Line(y) + 3 * x, Level(x, y), 3);
    }
    return pixels;
}

TEST(SampleLevelsTest, TakesTheBlockFromItsCornerColumnByColumnAndZeroBeyond) {
    const PixelBuffer pixels = Grey(300, 280);
    struct Case {
        int left, top;
        int columns, rows;  // of the block inside the picture
    };
    for (const Case& c : {Case{0, 0, 256, 256}, Case{256, 256, 44, 24}, Case{40, 256, 256, 24},
                          Case{256, 0, 44, 256}, Case{512, 0, 0, 0}, Case{0, 280, 0, 0}}) {
        LevelGrid levels;
        for (auto& column : levels)
            column.fill(7);
        SampleLevels(pixels.View(), c.left, c.top, levels);
        for (int x = 0; x < kBlockSize; ++x) {
            for (int y = 0; y < kBlockSize; ++y) {
                const int expected = x < c.columns && y < c.rows ? Level(c.left + x, c.top + y) : 0;
                ASSERT_EQ(levels[x][y], expected)
                    << "block at " << c.left << ", " << c.top << ": cell " << x << ", " << y;
            }
        }
    }
}

TEST(SampleLevelsTest, TakesTheRoundedMeanOfTheChannels) {
    const PixelBuffer pixels = Colors(PixelFormat::Rgb32);
    LevelGrid levels{};
    SampleLevels(pixels.View(), 0, 0, levels);
    // (12 + 5 + 200 + 1) div 3 = 72, (255 + 1) div 3 = 85, (250 + 251 + 252 + 1) div 3 = 251.
    EXPECT_EQ(levels[0][0], 72);
    EXPECT_EQ(levels[1][0], 85);
    EXPECT_EQ(levels[0][1], 251);
    EXPECT_EQ(levels[2][1], 8);
    EXPECT_EQ(levels[3][0], 0);
}

// --- picture files ------------------------------------------------------------------------------

TEST(PictureFileTest, TheExtensionIsWhatFollowsTheLastDotOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"heights.bmp", "bmp"}, {"maps/heights.BMP", "BMP"}, {"heights", ""},
        {"heights.", ""},       {"a.bmp.gz", "gz"},          {"maps.bmp/heights", ""},
        {".bmp", "bmp"},        {"/proc/self/fd/3", ""},     {"dir.d/", ""},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(PictureExtension(path), extension) << path;
}

TEST(PictureFileTest, AnExtensionChoosesItsReaderInAnyCase) {
    const std::pair<const char*, std::optional<PictureFormat>> cases[] = {
        {"bmp", PictureFormat::Bitmap},
        {"BMP", PictureFormat::Bitmap},
        {"Bmp", PictureFormat::Bitmap},
        {"ico", PictureFormat::Icon},
        {"ICO", PictureFormat::Icon},
        {"emf", PictureFormat::Metafile},
        {"wMf", PictureFormat::Metafile},
        {"png", std::nullopt},
        {"", std::nullopt},
        {"bm", std::nullopt},
        {"bmpx", std::nullopt},
        {"\xc2\xa0"
         "bmp",
         std::nullopt},
    };
    for (const auto& [extension, format] : cases)
        EXPECT_EQ(PictureFormatForExtension(extension), format) << extension;
}

TEST(PictureFileTest, AFullPathIsAbsoluteAndClean) {
    const std::string here = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"a.bmp", here + "/a.bmp"},
        {"./sub/../a.bmp", here + "/a.bmp"},
        {"sub//a.bmp", here + "/sub/a.bmp"},
        {"/x/./y/../z.bmp", "/x/z.bmp"},
        {"/../z.bmp", "/../z.bmp"},
        {"/a/b/../../../c", "/../c"},
        {"//x.bmp", "/x.bmp"},
        {"/x/y/", "/x/y"},
        {"/x/y/.", "/x/y"},
        {"/", "/"},
    };
    for (const auto& [path, full] : cases)
        EXPECT_EQ(FullPicturePath(path), full) << path;
}

TEST(PictureFileTest, LoadsABitmapWhateverItsNameAndNamesAFailedFileByItsFullPath) {
    const testing::TempDir scratch;
    const testing::TestPicture picture = testing::RgbPicture(2, 1, [](int x, int) {
        return x == 0 ? testing::ColourOf(12, 5, 200) : testing::ColourOf(1, 2, 3);
    });
    const std::string path = scratch.Write("not-a-bmp.dat", testing::PictureBytes(picture, "BMP"));
    const PixelBuffer pixels = LoadBitmapFile(path);
    EXPECT_EQ(pixels.Format(), PixelFormat::Rgb24);
    EXPECT_EQ(ColorAt(pixels.View(), 0, 0), (Rgb{12, 5, 200}));
    EXPECT_EQ(ColorAt(pixels.View(), 1, 0), (Rgb{1, 2, 3}));

    // The full path with '/' between its names, and the system's own words.
    const auto full = [](const std::string& path) {
        return std::filesystem::path(path).generic_string();
    };
    EXPECT_EQ(MessageOf([&] { LoadBitmapFile(scratch / "missing.bmp"); }),
              "Cannot open file \"" + full(scratch / "missing.bmp") + "\". " +
                  testing::SystemWordsForMissingFile());
    EXPECT_EQ(
        MessageOf([&] { LoadBitmapFile(scratch.Folder()); }),
        "Cannot open file \"" + full(scratch.Folder()) + "\". " + testing::SystemWordsForFolder());
    EXPECT_EQ(MessageOf([&] { LoadBitmapFile(scratch.Write("short.bmp", "BM")); }),
              "Stream read error");
}

}  // namespace
}  // namespace heightconv
