#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "core/conversion_rules.h"

namespace heightconv::cli_testing {
namespace {

// Samples with every rounding edge: 0, 31, 32, 33, ..., 65503, 65504, 65535.
std::uint16_t EdgySample(int k) {
    // A quotient is the sample over 64, rounded half to even. The tie 32 goes to 0 and 33 goes to
    // 1; 95 gives 1, while the tie 96 and 97 give 2; 65503 gives 1023 and the tie 65504, 1023.5 x
    // 64, gives 1024.
    constexpr std::uint16_t kEdges[] = {0, 31, 32, 33, 95, 96, 97, 65503, 65504, 65535};
    // The unsigned factor matters: 65535 x 40503 is 2654364105, which overflows a 32-bit int but
    // fits 32 unsigned bits before the cast keeps the low 16.
    return k < 10 ? kEdges[k] : static_cast<std::uint16_t>(k * 40503u);
}

// A conversion file made by the command line from a raw file of `sample(k)`.
std::string Convert(const Scratch& scratch, std::uint16_t (*sample)(int),
                    const std::vector<std::string>& options, const std::string& name) {
    scratch.Write("source.raw", RawFileBytes(sample));
    std::vector<std::string> arguments{"convert", "source.raw", name};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliRun run = RunCli(arguments, scratch.Folder());
    // A failure comes back as text in place of the name, so a command that takes it as its input
    // file fails with the cause in view.
    return run.exitCode == 0 ? name : "<convert failed: " + run.err + ">";
}

// --- inspect ------------------------------------------------------------------------------------

TEST(InspectTest, NamesTheRawRuleAndEveryBaseThatFits) {
    Scratch scratch;
    // Quotients 5..100 under base -8192: the highest base that fits is -8192 + 8 * 5.
    const auto sample = [](int k) { return RawSampleForQuotient(5 + k % 96); };
    Convert(scratch, sample, {"--first-byte", "$34", "--second-byte", "18"}, "raw.conv");
    const CliRun run = RunCli({"inspect", "raw.conv"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The least height is -8192 + 8 x 5, the greatest -8192 + 8 x 100. The greatest is reported at
    // (1, 31), sample 287, although sample 95 at (0, 95) comes sooner in the raw file: the first
    // cell in row order is named, and 31 is the lowest y that has one. The lowest base that fits
    // is -7392 - 8 x 1024 = -15584.
    EXPECT_EQ(run.out,
              "file: raw.conv (393234 bytes)\n"
              "header words: 4660 128 16 0 0 0 1 0 1\n"
              "  word 0 = first byte 52 + 256 × second byte 18\n"
              "upper heights: least -8152 at (0, 0), greatest -7392 at (1, 31)\n"
              "lower heights: every one is its upper height less 32\n"
              "rule: raw rule, raw base -8152, samples q × 64 with q in 0..95\n"
              "  other raw bases that fit: -8160 down to -15584 in steps of 8 (the lowest height "
              "then comes from a sample above 0)\n");
}

TEST(InspectTest, NamesThePictureRuleWithItsModifierAndLevels) {
    Scratch scratch;
    const auto grey = [](int x, int y) {
        const int level = 63 + (x + 2 * y) % 41;
        return ColourOf(level, level, level);
    };
    scratch.Write("in.bmp", PictureBytes(RgbPicture(256, 256, grey), "BMP"));
    ASSERT_EQ(RunCli({"convert", "in.bmp", "picture.conv"}, scratch.Folder()).exitCode, 0);
    const CliRun run = RunCli({"inspect", "picture.conv"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "file: picture.conv (393234 bytes)\n"
              "header words: 5910 128 16 0 0 0 1 0 1\n"
              "  word 0 = first byte 22 + 256 × second byte 23\n"
              "upper heights: least -3474 at (0, 0), greatest -2754 at (40, 0)\n"
              "lower heights: every one is its upper height less 32\n"
              "rule: picture rule, height modifier 18, levels 63..103\n");
}

TEST(InspectTest, RefusesWhatIsNotAConversionFile) {
    Scratch scratch;
    scratch.Write("short.conv", "12345");
    const CliRun run = RunCli({"inspect", "short.conv"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "heightconv-cli: short.conv: Not a conversion file: it holds 5 bytes "
              "instead of 393234\n");
    // A longer file says how long it is, from a file as from standard input.
    scratch.Write("long.conv", std::string(400000, '\0'));
    const CliRun long_file = RunCli({"inspect", "long.conv"}, scratch.Folder());
    EXPECT_EQ(long_file.exitCode, 1);
    EXPECT_EQ(long_file.err,
              "heightconv-cli: long.conv: Not a conversion file: it holds 400000 bytes "
              "instead of 393234\n");
    CliRunSetup standard_input;
    standard_input.standardInput = std::string(400000, '\0');
    const CliRun streamed = RunCli({"inspect", "-"}, scratch.Folder(), standard_input);
    EXPECT_EQ(
        streamed.err,
        "heightconv-cli: -: Not a conversion file: it holds 400000 bytes instead of 393234\n");
}

// --- export and back ----------------------------------------------------------------------------

struct RoundTripCase {
    const char* base;
    const char* output;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.output << " with base " << c.base;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Rounding loses part of a sample, so the conversion files are compared and not the raw ones:
// sample 33 has quotient 1, is exported as 64 and converts to quotient 1 again. The three commands
// must use the same base.
TEST_P(RoundTripTest, ConvertingTheExportBackGivesTheSameFile) {
    const RoundTripCase& c = GetParam();
    Scratch scratch;
    const std::string original = Convert(scratch, EdgySample, {"--raw-base", c.base}, "a.conv");
    const CliRun exported =
        RunCli({"export", original, c.output, "--raw-base", c.base}, scratch.Folder());
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(exported.out, "");
    const CliRun back =
        RunCli({"convert", c.output, "b.conv", "--raw-base", c.base}, scratch.Folder());
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_TRUE(scratch.Read("a.conv") == scratch.Read("b.conv"));
}

// The bases go past the signed 16-bit range of the heights at both ends: 60000 is above 32767, and
// -32768 less 32 is below the least value. $3039 is 12345 in hex.
INSTANTIATE_TEST_SUITE_P(
    Bases, RoundTripTest,
    ::testing::Values(RoundTripCase{"-8192", "out.png"}, RoundTripCase{"-8192", "out.raw"},
                      RoundTripCase{"0", "out.PNG"}, RoundTripCase{"$3039", "out.r16"},
                      RoundTripCase{"-32768", "out.png"}, RoundTripCase{"60000", "out.bin"}));

TEST(ExportTest, ThePngHoldsTheSampleOfEachCellAtItsPixel) {
    Scratch scratch;
    Convert(scratch, EdgySample, {}, "a.conv");
    ASSERT_EQ(RunCli({"export", "a.conv", "out.png"}, scratch.Folder()).exitCode, 0);
    const testing::ReadPicture image = testing::ReadBackPng(scratch.Path("out.png"));
    ASSERT_EQ(image.format, "grey 16") << image.failure;
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    // Raw sample k belongs to cell (k / 256, k % 256); its quotient, rounded half to even, comes
    // back as q * 64, or 65,504 for 1024.
    for (int k = 0; k < kCellCount; ++k) {
        const int x = k / 256;
        const int y = k % 256;
        int q = EdgySample(k) / 64;
        const int remainder = EdgySample(k) % 64;
        if (remainder > 32 || (remainder == 32 && q % 2 == 1))
            ++q;
        const int expected = q == 1024 ? 65504 : q * 64;
        const auto exported = static_cast<int>(image.At(x, y));
        ASSERT_EQ(exported, expected) << "cell " << x << ", " << y;
    }
}

TEST(ExportTest, NotesTheHeaderBytesThatConvertBack) {
    Scratch scratch;
    Convert(scratch, EdgySample, {"--first-byte", "5", "--second-byte", "7"}, "a.conv");
    const CliRun run = RunCli({"export", "a.conv", "out.raw"}, scratch.Folder());
    EXPECT_EQ(run.exitCode, 0);
    // The exported samples carry no header bytes, and convert would fill in its defaults 22 and
    // 23. The run still succeeds with this text on stderr.
    EXPECT_EQ(run.err, "heightconv-cli: To convert back, add --first-byte 5 --second-byte 7\n");
    ASSERT_EQ(RunCli({"convert", "out.raw", "b.conv", "--first-byte", "5", "--second-byte", "7"},
                     scratch.Folder())
                  .exitCode,
              0);
    EXPECT_TRUE(scratch.Read("a.conv") == scratch.Read("b.conv"));
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
    int exitCode = 1;
};

TEST(ExportTest, RefusesHeightsTheBaseCannotGiveAndWritesNothing) {
    Scratch scratch;
    const auto grey = [](int x, int y) {
        const int level = (x + y) % 256;
        return ColourOf(level, level, level);
    };
    scratch.Write("in.bmp", PictureBytes(RgbPicture(256, 256, grey), "BMP"));
    ASSERT_EQ(RunCli({"convert", "in.bmp", "picture.conv"}, scratch.Folder()).exitCode, 0);
    Convert(scratch, EdgySample, {"--raw-base", "0"}, "raw.conv");
    std::string odd = scratch.Read("raw.conv");
    odd[2] = 'x';  // header word 1
    scratch.Write("odd-header.conv", odd);
    odd = scratch.Read("raw.conv");
    odd[18 + 6 * (2 * 256 + 3) + 4] ^= 1;  // the lower height of cell (3, 2)
    scratch.Write("odd-lower.conv", odd);
    const RefusalCase cases[] = {
        {"picture rule",
         {"export", "picture.conv", "out.png"},
         "picture.conv: Cell (1, 0) has upper height -4590, which raw base -8192 cannot give (base "
         "+ 8 × q with "
         "q in 0..1024); no raw base gives every height of this file"},
        {"another base",
         {"export", "raw.conv", "out.raw"},
         "raw.conv: Cell (1, 0) has upper height 1760, which raw base -8192 cannot give (base + 8 "
         "× q with q "
         "in 0..1024); raw base 0 would"},
        {"unknown output extension",
         {"export", "raw.conv", "out.tif", "--raw-base", "0"},
         "out.tif: Cannot use the extension .tif: use .png, .raw, .r16 or .bin, or name the kind "
         "with --format"},
        {"bad base",
         {"export", "raw.conv", "out.png", "--raw-base", "zero"},
         "Option '--raw-base' takes a 32-bit integer, decimal or hex: 'zero' is not a valid "
         "integer value\nTry 'heightconv-cli export --help' for more information.",
         2},
        {"a layout for a picture",
         {"export", "raw.conv", "out.png", "--raw-base", "0", "--layout", "rows"},
         "Option '--layout' is for raw files only: a picture has its own order\nTry "
         "'heightconv-cli export --help' for more information.",
         2},
        {"over its own input",
         {"export", "raw.conv", "raw.conv", "--raw-base", "0", "--format", "raw"},
         "raw.conv: This is the input file \"raw.conv\", which the output would replace: choose "
         "another name"},
        {"header of no conversion",
         {"export", "odd-header.conv", "out.png", "--raw-base", "0"},
         "odd-header.conv: The header's words 1..8 are not those a conversion writes"},
        // Cell (3, 2) is raw sample 3 * 256 + 2 = 770: 770 * 40503 mod 65536 = 57710, which is
        // 901 * 64 + 46 and rounds to 902; upper 902 * 8 = 7216, lower 7184, one bit off 7185.
        {"lower height of no conversion",
         {"export", "odd-lower.conv", "out.png", "--raw-base", "0"},
         "odd-lower.conv: Cell (3, 2) has lower height 7185, not its upper height less 32, which "
         "no conversion makes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.arguments, scratch.Folder());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, "heightconv-cli: " + c.message + "\n");
    }
    EXPECT_EQ(scratch.Names(),
              (std::vector<std::string>{"in.bmp", "odd-header.conv", "odd-lower.conv",
                                        "picture.conv", "raw.conv", "source.raw"}));
}

}  // namespace
}  // namespace heightconv::cli_testing
