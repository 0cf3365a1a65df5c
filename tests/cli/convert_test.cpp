#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "core/error.h"
#include "core/height_listing.h"
#include "core/integer_text.h"
#include "picture/bitmap/picture_file.h"

namespace heightconv::cli_testing {
namespace {

// MixedColour, translucent in places: transparency must not count.
Colour TranslucentColour(int x, int y) {
    const Colour colour = MixedColour(x, y);
    return ColourOf(testing::RedOf(colour), testing::GreenOf(colour), testing::BlueOf(colour),
                    255 - (x + y) % 200);
}

Colour GreyOf(int x, int y) {
    const int level = MixedLevel(x, y);
    return ColourOf(level, level, level);
}

Colour PaletteEntry(int index) {
    return ColourOf(index, 255 - index, index * 7 % 256);
}

Colour PaletteColour(int x, int y) {
    return PaletteEntry(MixedLevel(x, y));
}

TestPicture MixedPalettePicture(int width, int height) {
    std::vector<Colour> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(PaletteEntry(i));
    return PalettePicture(width, height, table, MixedLevel);
}

// One conversion that succeeds. The input and the expected file are functions, so they are built
// when the test runs and not while the table is initialised.
struct ConvertCase {
    const char* name;
    std::string input;  // file name in the scratch folder
    std::function<std::string()> inputBytes;
    std::vector<std::string> options;
    std::function<std::string()> expected;
    std::string note = "";  // on stderr, after "heightconv-cli: "
};

// Found by gtest through the argument's namespace; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name;
}

// The grid that the raw cases share. Their files store it in two orders: by columns, sample k is
// cell (k / 256, k % 256), so k = 258 is (1, 2); by rows it is cell (k % 256, k / 256), so k = 258
// is (2, 1).
std::unique_ptr<SampleGrid> RawColumns() {
    return SamplesOf(256, 256, [](int x, int y) { return MixedSample(x, y); });
}

const ConvertCase kConvertCases[] = {
    {"bitmap, default settings",
     "in.bmp",
     [] { return PictureBytes(RgbPicture(300, 280, TranslucentColour), "BMP"); },
     {},
     [] { return ExpectedFromLevels(*LevelsOf(300, 280, TranslucentColour), 18); },
     "in.bmp: Only the top-left 256 × 256 of its 300 × 280 pixels are used; heightconv-cli tiles "
     "converts a whole map"},
    {"bitmap smaller than the block, hex options",
     "in.BMP",
     [] { return PictureBytes(RgbPicture(100, 40, TranslucentColour), "BMP"); },
     {"--modifier", "$20", "--first-byte", "0x10", "--second-byte=xFF"},
     [] { return ExpectedFromLevels(*LevelsOf(100, 40, TranslucentColour), 32, "16", "255"); }},
    {"8-bit colour PNG with transparency: the colour counts",
     "in.png",
     [] { return PictureBytes(RgbPicture(300, 280, TranslucentColour), "PNG"); },
     {"--modifier", "-7"},
     [] { return ExpectedFromLevels(*LevelsOf(300, 280, TranslucentColour), -7); },
     "in.png: Only the top-left 256 × 256 of its 300 × 280 pixels are used; heightconv-cli tiles "
     "converts a whole map"},
    {"8-bit grey PNG",
     "in.png",
     [] { return PictureBytes(GreyPicture(256, 256, MixedLevel), "PNG"); },
     {},
     [] { return ExpectedFromLevels(*LevelsOf(256, 256, GreyOf), 18); }},
    {"palette PNG",
     "in.png",
     [] { return PictureBytes(MixedPalettePicture(256, 200), "PNG"); },
     {"--modifier", "255"},
     [] { return ExpectedFromLevels(*LevelsOf(256, 200, PaletteColour), 255); }},
    {"16-bit grey PNG, larger than the block",
     "in.png",
     [] { return PictureBytes(Grey16Picture(300, 257, MixedSample), "PNG"); },
     {},
     [] { return ExpectedFromSamples(*SamplesOf(300, 257, MixedSample), -8192); },
     "in.png: Only the top-left 256 × 256 of its 300 × 257 pixels are used; heightconv-cli tiles "
     "converts a whole map"},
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
     [] { return ExpectedFromSamples(*RawColumns(), -8192, "-1", "-0X7f"); },
     "in.BIN: Only the first 131072 of its 131076 bytes are used (one 256 × 256 block); "
     "heightconv-cli tiles converts a whole map"},
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, WritesTheFileTheSharedCodeMakes) {
    const ConvertCase& c = GetParam();
    Scratch scratch;
    scratch.Write(c.input, c.inputBytes());
    std::vector<std::string> arguments{"convert", c.input, "out.conv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    // Checked ahead of the exit code, so that a failed run shows its message before the ASSERT
    // below ends the test. A case without a note demands an empty stderr.
    EXPECT_EQ(run.err, c.note.empty() ? "" : "heightconv-cli: " + c.note + "\n");
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(run.exitCode, 0);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both files, 393234 bytes each, on
    // a mismatch.
    EXPECT_TRUE(scratch.Read("out.conv") == c.expected()) << "the conversion file differs";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertTest, ::testing::ValuesIn(kConvertCases));

// --- failures -----------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::string input;
    std::string inputBytes;
    std::vector<std::string> options;
    std::string message;  // after "heightconv-cli: "
    int exitCode = 1;     // 2, with a hint to convert's help, for an option value
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Sample k holds the value k, 65536 samples in 131072 bytes. The table below copies this string
// while it is initialised, so the definition has to stay above it.
const std::string kRaw = RawFileBytes([](int k) { return static_cast<std::uint16_t>(k); });

constexpr int kUsage = 2;

const FailureCase kFailureCases[] = {
    {"unknown extension",
     "in.tga",
     "x",
     {},
     "in.tga: Cannot use the extension .tga: use .bmp, .png, .raw, .r16, .bin, .tif, .tiff, .hgt, "
     ".asc or .vrt, or name the kind with --format"},
    {"no extension",
     "heights",
     "x",
     {},
     "heights: Cannot use a file without an extension: use .bmp, .png, .raw, .r16, .bin, .tif, "
     ".tiff, .hgt, .asc or .vrt, or name the kind with --format"},
    {"icon", "in.ICO", "x", {}, "in.ICO: Can only modify an image if it contains a bitmap"},
    {"metafile", "in.emf", "x", {}, "in.emf: Can only modify an image if it contains a bitmap"},
    {"short raw file", "in.raw", kRaw.substr(0, 131071), {}, "in.raw: Read beyond end of file"},
    {"bad first byte",
     "in.raw",
     kRaw,
     {"--first-byte", "abc"},
     "Option '--first-byte' takes a 32-bit integer, decimal or hex: 'abc' is not a valid "
     "integer value",
     kUsage},
    {"both bytes bad: the second is named",
     "in.raw",
     kRaw,
     {"--first-byte", "abc", "--second-byte", "1.5"},
     "Option '--second-byte' takes a 32-bit integer, decimal or hex: '1.5' is not a valid "
     "integer value",
     kUsage},
    {"bad modifier",
     "in.raw",
     kRaw,
     {"--modifier", "18px"},
     "Option '--modifier' takes a 32-bit integer, decimal or hex: '18px' is not a valid integer "
     "value",
     kUsage},
    {"bad raw base",
     "in.raw",
     kRaw,
     {"--raw-base", ""},
     "Option '--raw-base' takes a 32-bit integer, decimal or hex: '' is not a valid integer value",
     kUsage},
    {"a raw base beyond 32 bits",
     "in.raw",
     kRaw,
     {"--raw-base", "4294967296"},
     "Option '--raw-base' takes a 32-bit integer, decimal or hex: '4294967296' is not a valid "
     "integer value",
     kUsage},
    {"a layout for a picture",
     "in.png",
     "x",
     {"--layout", "rows"},
     "Option '--layout' is for raw files only: a picture has its own order",
     kUsage},
    {"an unknown format",
     "in.raw",
     kRaw,
     {"--format", "tga"},
     "Option '--format' takes bmp, png, raw or gdal, not 'tga'",
     kUsage},
    {"16-bit colour PNG",
     "in.png",
     PictureBytes(testing::SixteenBitColour(RgbPicture(4, 4, TranslucentColour)), "PNG"),
     {},
     "in.png: A 16-bit colour PNG cannot be converted: save it as 16-bit grey for raw samples or "
     "as 8-bit for picture levels"},
    {"truncated PNG",
     "in.png",
     PictureBytes(RgbPicture(64, 64, TranslucentColour), "PNG").substr(0, 60),
     {},
     "in.png: PNG image data ends early: the file is cut short"},
};

class ConvertFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailureTest, ReportsTheReasonAndLeavesTheOldFile) {
    const FailureCase& c = GetParam();
    Scratch scratch;
    scratch.Write(c.input, c.inputBytes);
    // Stands for the output of an earlier run: a refused conversion must neither empty nor replace
    // it.
    scratch.Write("out.conv", "old");
    std::vector<std::string> arguments{"convert", c.input, "out.conv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    EXPECT_EQ(run.exitCode, c.exitCode);
    const std::string hint =
        c.exitCode == kUsage ? "Try 'heightconv-cli convert --help' for more information.\n" : "";
    EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n" + hint);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(scratch.Read("out.conv"), "old");
    // The names are compared in order, so a new case needs an input name that sorts before
    // out.conv. The exact list also shows that no temporary file stays behind.
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{c.input, "out.conv"}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertFailureTest, ::testing::ValuesIn(kFailureCases));

TEST(ConvertPictureErrorTest, GivesThePictureCodesOwnMessage) {
    Scratch scratch;
    const std::string bad_bitmap = scratch.Write("bad.bmp", "BM not really a bitmap");
    std::string expected = "no error";
    try {
        LoadBitmapFile(bad_bitmap);
    } catch (const Error& error) {
        expected = error.what();
    }
    const CliRun missing = RunCli({"convert", "missing.bmp", "out.conv"}, scratch.Folder());
    const CliRun bad = RunCli({"convert", "bad.bmp", "out.conv"}, scratch.Folder());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "heightconv-cli: bad.bmp: " + expected + "\n");
    EXPECT_EQ(bad.err, "heightconv-cli: bad.bmp: Bitmap image is not valid\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.starts_with("heightconv-cli: missing.bmp: Cannot open file \""))
        << missing.err;
    EXPECT_FALSE(scratch.Exists("out.conv"));
}

TEST(ConvertOutputTest, AnUnwritableOutputGivesTheFileMessageAndNoFile) {
    Scratch scratch;
    scratch.Write("in.raw", kRaw);
    const CliRun run = RunCli({"convert", "in.raw", "no-folder/out.conv"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "heightconv-cli: no-folder/out.conv: The folder \"no-folder\" does not exist: make "
              "it first, or choose another\n");
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"in.raw"});
}

// An output whose folder is missing, or is a file, is refused before any input is read, by
// every command that writes one, in the same words.
TEST(ConvertOutputTest, AnOutputsFolderThatIsMissingOrAFileIsNamed) {
    Scratch scratch;
    scratch.Write("in.raw", kRaw);
    scratch.Write("file", "a file");
    ASSERT_EQ(RunCli({"convert", "in.raw", "in.conv"}, scratch.Folder()).exitCode, 0);
    ASSERT_EQ(
        RunCli({"tiles", "in.raw", "blocks", "--size", "256x256", "--layout", "rows", "--quiet"},
               scratch.Folder())
            .exitCode,
        0);
    const std::pair<std::string, std::string> outputs[] = {
        {"nodir/deeper/out",
         "The folder \"nodir/deeper\" does not exist: make it first, or "
         "choose another"},
        {"file/out", "\"file\" is a file, not a folder: choose another place for the output"},
    };
    const std::vector<std::string> commands[] = {
        {"convert", "in.raw", ".conv"}, {"listing", "in.raw", ".txt"},
        {"export", "in.conv", ".png"},  {"mosaic", "blocks", ".png"},
        {"preview", "in.conv", ".png"}, {"tiles", "in.raw", "out", ".png"},
    };
    for (const auto& [output, message] : outputs) {
        for (std::vector<std::string> arguments : commands) {
            const std::string name = output + arguments.back();
            arguments.back() = name;
            if (arguments[0] == "tiles") {
                arguments.back() = "--preview";
                arguments.insert(arguments.end(), {name, "--size", "256x256", "--layout", "rows"});
            }
            if (arguments[0] == "listing")
                arguments.insert(arguments.end(), {"--format", "bmp"});
            SCOPED_TRACE(arguments[0] + " " + name);
            const CliRun run = RunCli(arguments, scratch.Folder());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "heightconv-cli: " + name + ": " + message + "\n");
        }
    }
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"blocks", "file", "in.conv", "in.raw"}));
}

// --- listing ------------------------------------------------------------------------------------

TEST(ListingTest, ListsTheSampledLevelsOfABitmapOrAn8BitPng) {
    Scratch scratch;
    // Wider than the 256-cell block but not as high, so one picture checks both the cut at the
    // right and the cells below that no pixel covers.
    const auto levels = LevelsOf(300, 100, TranslucentColour);
    const std::string expected = HeightListingText(*levels);
    scratch.Write("in.bmp", PictureBytes(RgbPicture(300, 100, TranslucentColour), "BMP"));
    scratch.Write("in.png", PictureBytes(RgbPicture(300, 100, TranslucentColour), "PNG"));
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
    // deep.png is refused for what it holds, in.raw for its extension although its content is a
    // complete raw file.
    const std::pair<const char*, const char*> cases[] = {
        {"deep.png", "deep.png: A 16-bit grey PNG holds raw samples, not picture levels"},
        {"in.raw",
         "in.raw: Cannot use the extension .raw: use .bmp or an 8-bit .png, or name the kind "
         "with --format"},
        {"in.wmf", "in.wmf: Can only modify an image if it contains a bitmap"},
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

namespace heightconv::cli_testing {
namespace {

// Records worked out by hand, so that the rules are not checked only against themselves.
TEST(LiteralRecordsTest, RawSamplesGiveTheRecordsWorkedOutByHand) {
    Scratch scratch;
    // Sample k is cell (k / 256, k % 256). Base -8192 = 0xE000; lower = upper - 32.
    //   k = 0:   0          -> q 0            -> -8192 = 00 E0, lower -8224 = E0 DF
    //   k = 1:   96 = 1.5 x 64, a tie -> q 2  -> -8176 = 10 E0, lower -8208 = F0 DF
    //   k = 2:   32 = 0.5 x 64, a tie -> q 0  -> -8192
    //   k = 256: 65535 -> 1023.98 -> q 1024   -> 0 = 00 00, lower -32 = E0 FF
    scratch.Write("in.raw", RawFileBytes([](int k) -> std::uint16_t {
                      return k == 1 ? 96 : k == 2 ? 32 : k == 256 ? 65535 : 0;
                  }));
    ASSERT_EQ(RunCli({"convert", "in.raw", "out.conv"}, scratch.Folder()).exitCode, 0);
    const std::string file = scratch.Read("out.conv");
    // 18 header bytes plus 65536 records of 6 bytes: 18 + 393216.
    ASSERT_EQ(file.size(), 393234u);
    // Word 0 = 22 + 256 x 23 = 5910 = 0x1716; then 128 16 0 0 0 1 0 1.
    EXPECT_EQ(Hex(file, 0, 18), "16 17 80 00 10 00 00 00 00 00 00 00 01 00 00 00 01 00");
    // A record is 6 bytes: two that are zero here, then the upper and the lower height, each a
    // signed 16-bit value with the low byte first.
    EXPECT_EQ(Hex(file, Record(0, 0), 6), "00 00 00 E0 E0 DF");
    EXPECT_EQ(Hex(file, Record(0, 1), 6), "00 00 10 E0 F0 DF");
    EXPECT_EQ(Hex(file, Record(0, 2), 6), "00 00 00 E0 E0 DF");
    EXPECT_EQ(Hex(file, Record(1, 0), 6), "00 00 00 00 E0 FF");
    // Pins the offset helper itself. Records run along x first, so (0, 1) comes after one row of
    // 256: 18 + 6 x 256 = 1554, although its raw sample is the second in the source file.
    EXPECT_EQ(Record(0, 1), 1554u);
}

TEST(LiteralRecordsTest, PicturePixelsGiveTheLevelsAndRecordsWorkedOutByHand) {
    Scratch scratch;
    // (12, 5, 200): (217 + 1) div 3 = 72 -> (72 - 256) x 18 = -3312 = 10 F3, lower -3344 = F0 F2.
    // White: 255 -> -18 = EE FF, lower -50 = CE FF. Beyond the picture: 0 -> -4608 = 00 EE,
    // lower -4640 = E0 ED.
    const TestPicture picture = RgbPicture(
        2, 1, [](int x, int) { return x == 0 ? ColourOf(12, 5, 200) : ColourOf(255, 255, 255); });
    scratch.Write("in.bmp", PictureBytes(picture, "BMP"));
    ASSERT_EQ(RunCli({"convert", "in.bmp", "out.conv", "--first-byte", "1", "--second-byte", "2"},
                     scratch.Folder())
                  .exitCode,
              0);
    const std::string file = scratch.Read("out.conv");
    EXPECT_EQ(Hex(file, 0, 2), "01 02");
    EXPECT_EQ(Hex(file, Record(0, 0), 6), "00 00 10 F3 F0 F2");
    EXPECT_EQ(Hex(file, Record(1, 0), 6), "00 00 EE FF CE FF");
    EXPECT_EQ(Hex(file, Record(0, 1), 6), "00 00 00 EE E0 ED");
    EXPECT_EQ(Hex(file, Record(255, 255), 6), "00 00 00 EE E0 ED");

    ASSERT_EQ(RunCli({"listing", "in.bmp", "levels.txt"}, scratch.Folder()).exitCode, 0);
    const std::string listing = scratch.Read("levels.txt");
    EXPECT_TRUE(listing.starts_with("x=0 y=0 height=72\r\nx=0 y=1 height=0\r\n"))
        << listing.substr(0, 40);
    EXPECT_NE(listing.find("\r\nx=1 y=0 height=255\r\nx=1 y=1 height=0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace heightconv::cli_testing
