#include <gtest/gtest.h>

#include <QColor>
#include <functional>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "core/error.h"
#include "core/height_listing.h"
#include "core/integer_text.h"
#include "picture/picture.h"

namespace heightconv::cli_testing {
namespace {

QRgb MixedColour(int x, int y) {
    return qRgba(x * 3 + y, y * 5 + x, (x ^ y) * 7, 255 - (x + y) % 200);
}

QRgb GreyOf(int x, int y) {
    const int level = MixedLevel(x, y);
    return qRgb(level, level, level);
}

QRgb PaletteEntry(int index) {
    return qRgb(index, 255 - index, index * 7 % 256);
}

QRgb PaletteColour(int x, int y) {
    return PaletteEntry(MixedLevel(x, y));
}

QImage PalettePicture(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(PaletteEntry(i));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, MixedLevel(x, y));
    }
    return image;
}

struct ConvertCase {
    const char* name;
    std::string input;  // file name in the scratch folder
    std::function<std::string()> inputBytes;
    std::vector<std::string> options;
    std::function<std::string()> expected;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name;
}

std::unique_ptr<SampleGrid> RawColumns() {
    return SamplesOf(256, 256, [](int x, int y) { return MixedSample(x, y); });
}

const ConvertCase kConvertCases[] = {
    {"bitmap, default settings",
     "in.bmp",
     [] { return PictureBytes(RgbPicture(300, 280, MixedColour), "BMP"); },
     {},
     [] { return ExpectedFromLevels(*LevelsOf(300, 280, MixedColour), 18); }},
    {"bitmap smaller than the block, hex options",
     "in.BMP",
     [] { return PictureBytes(RgbPicture(100, 40, MixedColour), "BMP"); },
     {"--modifier", "$20", "--first-byte", "0x10", "--second-byte=xFF"},
     [] { return ExpectedFromLevels(*LevelsOf(100, 40, MixedColour), 32, "16", "255"); }},
    {"8-bit colour PNG with transparency: the colour counts",
     "in.png",
     [] { return PictureBytes(RgbPicture(300, 280, MixedColour), "PNG"); },
     {"--modifier", "-7"},
     [] { return ExpectedFromLevels(*LevelsOf(300, 280, MixedColour), -7); }},
    {"8-bit grey PNG",
     "in.png",
     [] {
         return PictureBytes(
             RgbPicture(256, 256, GreyOf).convertToFormat(QImage::Format_Grayscale8), "PNG");
     },
     {},
     [] { return ExpectedFromLevels(*LevelsOf(256, 256, GreyOf), 18); }},
    {"palette PNG",
     "in.png",
     [] { return PictureBytes(PalettePicture(256, 200), "PNG"); },
     {"--modifier", "255"},
     [] { return ExpectedFromLevels(*LevelsOf(256, 200, PaletteColour), 255); }},
    {"16-bit grey PNG, larger than the block",
     "in.png",
     [] { return PictureBytes(Grey16Picture(300, 257, MixedSample), "PNG"); },
     {},
     [] { return ExpectedFromSamples(*SamplesOf(300, 257, MixedSample), -8192); }},
    {"16-bit grey PNG, smaller than the block, hex base",
     "in.png",
     [] { return PictureBytes(Grey16Picture(17, 250, MixedSample), "PNG"); },
     {"--raw-base", "$100"},
     [] { return ExpectedFromSamples(*SamplesOf(17, 250, MixedSample), 256); }},
    {"raw file, columns by default",
     "in.raw",
     [] { return RawFileBytes([](int k) { return MixedSample(k / 256, k % 256); }); },
     {},
     [] { return ExpectedFromSamples(*RawColumns(), -8192); }},
    {"raw file, rows",
     "in.r16",
     [] { return RawFileBytes([](int k) { return MixedSample(k % 256, k / 256); }); },
     {"--layout", "rows", "--raw-base", "30000"},
     [] { return ExpectedFromSamples(*RawColumns(), 30000); }},
    {"raw file with more bytes, .BIN",
     "in.BIN",
     [] { return RawFileBytes([](int k) { return MixedSample(k / 256, k % 256); }) + "rest"; },
     {"--layout=columns", "--first-byte", "-1", "--second-byte", "-0X7f"},
     [] { return ExpectedFromSamples(*RawColumns(), -8192, "-1", "-0X7f"); }},
};

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, WritesTheFileTheSharedCodeMakes) {
    const ConvertCase& c = GetParam();
    Scratch scratch;
    scratch.Write(c.input, c.inputBytes());
    std::vector<std::string> arguments{"convert", c.input, "out.conv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(scratch.Read("out.conv") == c.expected()) << "the conversion file differs";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertTest, testing::ValuesIn(kConvertCases));

// --- failures -----------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::string input;
    std::string inputBytes;
    std::vector<std::string> options;
    std::string message;  // after "heightconv-cli: "
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kRaw = RawFileBytes([](int k) { return static_cast<std::uint16_t>(k); });

const FailureCase kFailureCases[] = {
    {"unknown extension",
     "in.tga",
     "x",
     {},
     "Cannot use \"in.tga\", which has the extension .tga: use .bmp, .png, .raw, .r16 or .bin"},
    {"no extension",
     "heights",
     "x",
     {},
     "Cannot use \"heights\", which has no extension: use .bmp, .png, .raw, .r16 or .bin"},
    {"icon", "in.ICO", "x", {}, "Can only modify an image if it contains a bitmap"},
    {"metafile", "in.emf", "x", {}, "Can only modify an image if it contains a bitmap"},
    {"short raw file", "in.raw", kRaw.substr(0, 131071), {}, "Read beyond end of file"},
    {"bad first byte",
     "in.raw",
     kRaw,
     {"--first-byte", "abc"},
     "'abc' is not a valid integer value"},
    {"both bytes bad: the second is named",
     "in.raw",
     kRaw,
     {"--first-byte", "abc", "--second-byte", "1.5"},
     "'1.5' is not a valid integer value"},
    {"bad modifier", "in.raw", kRaw, {"--modifier", "18px"}, "'18px' is not a valid integer value"},
    {"bad raw base", "in.raw", kRaw, {"--raw-base", ""}, "'' is not a valid integer value"},
    {"16-bit colour PNG",
     "in.png",
     PictureBytes(RgbPicture(4, 4, MixedColour).convertToFormat(QImage::Format_RGBX64), "PNG"),
     {},
     "A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or as "
     "8-bit for picture levels"},
    {"truncated PNG",
     "in.png",
     PictureBytes(RgbPicture(64, 64, MixedColour), "PNG").substr(0, 60),
     {},
     "Read beyond end of file"},
};

class ConvertFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailureTest, ReportsTheReasonAndLeavesTheOldFile) {
    const FailureCase& c = GetParam();
    Scratch scratch;
    scratch.Write(c.input, c.inputBytes);
    scratch.Write("out.conv", "old");
    std::vector<std::string> arguments{"convert", c.input, "out.conv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(scratch.Read("out.conv"), "old");
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{c.input, "out.conv"}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertFailureTest, testing::ValuesIn(kFailureCases));

TEST(ConvertPictureErrorTest, GivesThePictureCodesOwnMessage) {
    Scratch scratch;
    const std::string bad_bitmap = scratch.Write("bad.bmp", "BM not really a bitmap");
    std::string expected = "no error";
    try {
        LoadPicture(QString::fromStdString(bad_bitmap));
    } catch (const Error& error) {
        expected = error.what();
    }
    const CliRun missing = RunCli({"convert", "missing.bmp", "out.conv"}, scratch.Folder());
    const CliRun bad = RunCli({"convert", "bad.bmp", "out.conv"}, scratch.Folder());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "heightconv-cli: " + expected + "\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.starts_with("heightconv-cli: Cannot open file \"")) << missing.err;
    EXPECT_FALSE(scratch.Exists("out.conv"));
}

TEST(ConvertOutputTest, AnUnwritableOutputGivesTheFileMessageAndNoFile) {
    Scratch scratch;
    scratch.Write("in.raw", kRaw);
    const CliRun run = RunCli({"convert", "in.raw", "no-folder/out.conv"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "heightconv-cli: Invalid filename\n");
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"in.raw"});
}

// --- listing ------------------------------------------------------------------------------------

TEST(ListingTest, ListsTheSampledLevelsOfABitmapOrAn8BitPng) {
    Scratch scratch;
    const auto levels = LevelsOf(300, 100, MixedColour);
    const std::string expected = HeightListingText(*levels);
    scratch.Write("in.bmp", PictureBytes(RgbPicture(300, 100, MixedColour), "BMP"));
    scratch.Write("in.png", PictureBytes(RgbPicture(300, 100, MixedColour), "PNG"));
    for (const std::string input : {"in.bmp", "in.png"}) {
        SCOPED_TRACE(input);
        const CliRun run = RunCli({"listing", input, "levels.txt"}, scratch.Folder());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(scratch.Read("levels.txt") == expected);
    }
}

TEST(ListingTest, RefusesWhatHoldsNoPictureLevels) {
    Scratch scratch;
    scratch.Write("deep.png", PictureBytes(Grey16Picture(8, 8, MixedSample), "PNG"));
    scratch.Write("in.raw", kRaw);
    scratch.Write("in.wmf", "x");
    const std::pair<const char*, const char*> cases[] = {
        {"deep.png",
         "\"deep.png\" is a 16-bit grey PNG, which holds raw samples, not picture levels"},
        {"in.raw",
         "Cannot use \"in.raw\", which has the extension .raw: use .bmp or an 8-bit .png"},
        {"in.wmf", "Can only modify an image if it contains a bitmap"},
    };
    for (const auto& [input, message] : cases) {
        SCOPED_TRACE(input);
        const CliRun run = RunCli({"listing", input, "levels.txt"}, scratch.Folder());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, std::string("heightconv-cli: ") + message + "\n");
        EXPECT_FALSE(scratch.Exists("levels.txt"));
    }
}

}  // namespace
}  // namespace heightconv::cli_testing
