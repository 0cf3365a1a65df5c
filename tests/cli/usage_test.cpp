#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace heightconv::cli_testing {
namespace {

// The hint is the part after the program's name in the "Try" line: "--help" alone, or a command
// with its own help.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string firstLine;  // of stderr, after "heightconv-cli: "
    std::string hint;       // what the second line points to
};

TEST(UsageTest, AnUnclearCommandLineExitsWith2AndAHintToHelp) {
    Scratch scratch;
    const UsageCase cases[] = {
        {{}, "No command given", "--help"},
        {{"transmogrify"}, "Unknown command 'transmogrify'", "--help"},
        {{"conv", "a", "b"}, "Unknown command 'conv'; did you mean 'convert'?", "--help"},
        {{"tile", "a", "b"}, "Unknown command 'tile'; did you mean 'tiles'?", "--help"},
        {{"exprot"}, "Unknown command 'exprot'; did you mean 'export'?", "--help"},
        {{"--version", "x"}, "Unexpected argument 'x'", "--help"},
        {{"convert", "in.raw"}, "Missing OUTPUT: convert takes INPUT OUTPUT", "convert --help"},
        {{"inspect", "a", "b"}, "Unexpected argument 'b'", "inspect --help"},
        {{"convert", "a.raw", "b", "--colour", "red"},
         "Unknown option '--colour' for convert",
         "convert --help"},
        {{"convert", "a.raw", "b", "--modifer", "3"},
         "Unknown option '--modifer' for convert; did you mean '--modifier'?",
         "convert --help"},
        {{"tiles", "a.raw", "b", "--skip"},
         "Unknown option '--skip' for tiles; did you mean '--skip-existing'?",
         "tiles --help"},
        {{"export", "a", "b.png", "--modifier", "3"},
         "Unknown option '--modifier' for export",
         "export --help"},
        {{"convert", "a.raw", "b", "--raw-base"},
         "Option '--raw-base' needs a value",
         "convert --help"},
        {{"convert", "a.raw", "b", "-q"}, "Unknown option '-q'", "convert --help"},
        {{"convert", "a.raw", "b", "--layout", "diagonal"},
         "Option '--layout' takes columns or rows, not 'diagonal'",
         "convert --help"},
        {{"convert", "-", "b"},
         "Standard input has no name that tells its kind: give --format bmp|png|raw|gdal",
         "convert --help"},
        {{"export", "a.conv", "-"},
         "Standard output has no name that tells its kind: give --format png|raw",
         "export --help"},
        // GDAL's spellings, and ours with one dash, get ours.
        {{"convert", "a.tif", "b", "-scale", "0", "1"},
         "Unknown option '-scale'; did you mean '--scale'?",
         "convert --help"},
        {{"convert", "a.tif", "b", "-b", "2"},
         "Unknown option '-b'; did you mean '--band'?",
         "convert --help"},
        {{"tiles", "a.tif", "b", "-srcnodata", "0"},
         "Unknown option '-srcnodata'; did you mean '--nodata-sample'?",
         "tiles --help"},
        {{"tiles", "a.tif", "b", "-a_nodata", "0"},
         "Unknown option '-a_nodata'; did you mean '--nodata-sample'?",
         "tiles --help"},
        {{"mosaic", "blocks", "b.tif", "-of", "GTiff"},
         "Unknown option '-of'; did you mean '--format'?",
         "mosaic --help"},
        {{"convert", "-", "b", "-if", "SRTMHGT"},
         "Unknown option '-if'; did you mean '--format'?",
         "convert --help"},
        {{"tiles", "a.tif", "b", "-q"},
         "Unknown option '-q'; did you mean '--quiet'?",
         "tiles --help"},
        {{"tiles", "a.tif", "b", "-jobs", "2"},
         "Unknown option '-jobs'; did you mean '--jobs'?",
         "tiles --help"},
        {{"mosaic", "blocks", "b.png", "-b", "1"}, "Unknown option '-b'", "mosaic --help"},
        {{"convert", "a.tif", "b", "-ot", "UInt16"}, "Unknown option '-ot'", "convert --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const CliRun run = RunCli(c.arguments, scratch.Folder());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "heightconv-cli: " + c.firstLine + "\nTry 'heightconv-cli " + c.hint +
                               "' for more information.\n");
    }
    EXPECT_TRUE(scratch.Names().empty());
}

// An empty command stands for the program's general help.
struct HelpCase {
    std::string command;
    // Each phrase is searched for separately, so their order is free, but a line break inside a
    // phrase would make it go missing.
    std::vector<std::string> mentions;  // every option with its default
};

TEST(UsageTest, HelpDescribesEveryOptionWithItsDefault) {
    Scratch scratch;
    const HelpCase cases[] = {
        {"",
         {"convert INPUT OUTPUT", "listing PICTURE OUTPUT", "inspect CONVERSION_FILE",
          "export CONVERSION_FILE OUTPUT", "--version", "Exit status"}},
        {"convert",
         {"--modifier N",
          "(default 18)",
          "--raw-base N",
          "(default -8192)",
          "--first-byte TEXT",
          "(default \"22\")",
          "--second-byte TEXT",
          "(default \"23\")",
          "--layout columns|rows",
          "(default columns)",
          "clamps",
          ".ico, .emf and .wmf",
          ".tif .tiff .hgt .asc .vrt",
          "--format bmp|png|raw|gdal",
          "--scale LEAST GREATEST, --scale auto",
          "ties to even",
          "exactly, in double precision",
          "--band N",
          "(default 1)",
          "--nodata-sample N",
          "(default 0)"}},
        {"tiles",
         {".tif .tiff .hgt .asc .vrt", "--format bmp|png|raw|gdal",
          "--scale LEAST GREATEST, --scale auto", "exactly, in double precision", "--band N",
          "--nodata-sample N", "GDAL_CACHEMAX"}},
        {"listing", {"listing PICTURE OUTPUT"}},
        {"inspect", {"raw rule", "picture rule", "393,234"}},
        {"export", {"--raw-base N", "(default -8192", "65,504"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("help of '" + c.command + "'");
        const CliRun run = RunCli(c.command.empty() ? std::vector<std::string>{"--help"}
                                                    : std::vector<std::string>{c.command, "--help"},
                                  scratch.Folder());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        for (const auto& mention : c.mentions)
            EXPECT_NE(run.out.find(mention), std::string::npos) << "missing: " << mention;
        // The rule of --scale is this program's own, which gdal_translate's rounding does not
        // always match.
        EXPECT_EQ(run.out.find("as gdal_translate -scale"), std::string::npos);
    }
    const CliRun version = RunCli({"--version"}, scratch.Folder());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("heightconv-cli ")) << version.out;
}

}  // namespace
}  // namespace heightconv::cli_testing
