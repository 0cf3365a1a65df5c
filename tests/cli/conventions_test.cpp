// What users of other command-line tools expect: "-" for the standard streams, --format for a
// file's kind whatever its name, an output that never replaces its own input, notes about
// inputs larger than a block, and standard output that must arrive.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/file_operand.h"
#include "cli_fixtures.h"
#include "cli_runner.h"

namespace heightconv::cli_testing {
namespace {

namespace fs = std::filesystem;

// Column order: k / 256 is x and k % 256 is y, so sample 1 is cell (0, 1) and sample 256 is cell
// (1, 0).
std::string RawColumnsBytes() {
    return RawFileBytes([](int k) { return MixedSample(k / 256, k % 256); });
}

Colour Grey(int x, int y) {
    const int level = MixedLevel(x, y);
    return ColourOf(level, level, level);
}

// The check is not fatal: a failed run is reported with its error text, and the caller still gets
// the result and goes on.
CliRun Succeeded(const std::vector<std::string>& arguments, const Scratch& scratch,
                 const CliRunSetup& setup = {}) {
    const CliRun run = RunCli(arguments, scratch.Folder(), setup);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// --- "-" ----------------------------------------------------------------------------------------

struct StreamCase {
    const char* name;
    std::vector<std::string> withFiles;    // writes "file.out"
    std::vector<std::string> withStreams;  // the same from stdin ("-") or to stdout ("-")
    std::string standardInput;             // the file "in.*" the first reads, fed to the second
};

TEST(StandardStreamsTest, DashReadsStandardInputAndWritesStandardOutput) {
    Scratch scratch;
    scratch.Write("in.raw", RawColumnsBytes());
    scratch.Write("in.png", PictureBytes(Grey16Picture(256, 256, MixedSample), "PNG"));
    scratch.Write("in.bmp", PictureBytes(RgbPicture(256, 256, Grey), "BMP"));
    ASSERT_EQ(RunCli({"convert", "in.raw", "in.conv"}, scratch.Folder()).exitCode, 0);
    ASSERT_EQ(
        RunCli({"tiles", "in.raw", "blocks", "--size", "256x256", "--layout", "columns", "--quiet"},
               scratch.Folder())
            .exitCode,
        0);
    const StreamCase cases[] = {
        {"convert to stdout", {"convert", "in.raw", "file.out"}, {"convert", "in.raw", "-"}, ""},
        {"convert a PNG from stdin",
         {"convert", "in.png", "file.out"},
         {"convert", "-", "-", "--format", "png"},
         scratch.Read("in.png")},
        {"convert a raw file from stdin",
         {"convert", "in.raw", "file.out", "--raw-base", "7"},
         {"convert", "-", "-", "--format=raw", "--raw-base", "7"},
         scratch.Read("in.raw")},
        {"listing a bitmap from stdin",
         {"listing", "in.bmp", "file.out"},
         {"listing", "-", "-", "--format", "bmp"},
         scratch.Read("in.bmp")},
        {"export as raw to stdout",
         {"export", "in.conv", "file.out", "--format", "raw"},
         {"export", "-", "-", "--format", "raw"},
         scratch.Read("in.conv")},
        {"export as PNG to stdout",
         {"export", "in.conv", "file.out", "--format", "png"},
         {"export", "in.conv", "-", "--format", "png"},
         ""},
        {"mosaic as PNG to stdout",
         {"mosaic", "blocks", "file.out", "--format", "png", "--quiet"},
         {"mosaic", "blocks", "-", "--format", "png", "--quiet"},
         ""},
        {"mosaic as raw rows to stdout",
         {"mosaic", "blocks", "file.out", "--format", "raw", "--layout", "rows", "--quiet"},
         {"mosaic", "blocks", "-", "--format=raw", "--layout", "rows", "--quiet"},
         ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Succeeded(c.withFiles, scratch);
        CliRunSetup setup;
        if (!c.standardInput.empty())
            setup.standardInput = c.standardInput;
        const CliRun streamed = Succeeded(c.withStreams, scratch, setup);
        EXPECT_EQ(streamed.err, "");
        EXPECT_EQ(streamed.out.size(), scratch.Read("file.out").size());
        EXPECT_TRUE(streamed.out == scratch.Read("file.out"));
        EXPECT_FALSE(scratch.Exists("-")) << "a file named '-' was made";
    }
}

TEST(StandardStreamsTest, InspectReadsStandardInputAndNamesIt) {
    Scratch scratch;
    scratch.Write("in.raw", RawColumnsBytes());
    ASSERT_EQ(RunCli({"convert", "in.raw", "in.conv"}, scratch.Folder()).exitCode, 0);
    const CliRun from_file = Succeeded({"inspect", "in.conv"}, scratch);
    CliRunSetup setup;
    setup.standardInput = scratch.Read("in.conv");
    const CliRun from_stdin = Succeeded({"inspect", "-"}, scratch, setup);
    // The size is that of a whole conversion file, 18 + 6 × 65536 bytes, and the name shown is the
    // dash as typed.
    EXPECT_TRUE(from_stdin.out.starts_with("file: - (393234 bytes)\n")) << from_stdin.out;
    // The first lines differ in the file name, so the comparison starts at the first line break;
    // the rest of both reports must match.
    EXPECT_EQ(from_stdin.out.substr(from_stdin.out.find('\n')),
              from_file.out.substr(from_file.out.find('\n')));
}

TEST(StandardStreamsTest, FailuresOfTheStandardStreamsNameThem) {
    Scratch scratch;
    CliRunSetup short_input;
    // Seven bytes are far fewer than the 131,072 of a full raw file, and the odd count also ends
    // in the middle of a sample.
    short_input.standardInput = "1234567";
    const CliRun short_raw =
        RunCli({"convert", "-", "out.conv", "--format", "raw"}, scratch.Folder(), short_input);
    EXPECT_EQ(short_raw.exitCode, 1);
    EXPECT_EQ(short_raw.err, "heightconv-cli: -: Read beyond end of file\n");

    CliRunSetup not_a_file;
    not_a_file.standardInput = "12345";
    const CliRun inspected = RunCli({"inspect", "-"}, scratch.Folder(), not_a_file);
    EXPECT_EQ(inspected.exitCode, 1);
    EXPECT_EQ(inspected.err,
              "heightconv-cli: -: Not a conversion file: it holds 5 bytes instead of 393234\n");

    // Standard output on a full device.
    scratch.Write("in.raw", RawColumnsBytes());
    CliRunSetup full;
    // Linux lets this device be opened but fails writes to it for lack of space, so the error
    // appears only when the output is written or flushed.
    full.standardOutputPath = "/dev/full";
    const CliRun converted = RunCli({"convert", "in.raw", "-"}, scratch.Folder(), full);
    EXPECT_EQ(converted.exitCode, 1);
    EXPECT_EQ(converted.err, "heightconv-cli: -: Disk full\n");
    // Covers the runs above as well: neither out.conv nor a file named "-" may remain after a
    // failure.
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"in.raw"});
}

// Text output must not be lost silently either: when it cannot be written, help, version and
// reports end with code 1 and one shared message, which names no file.
TEST(StandardStreamsTest, HelpVersionAndReportsToAFullDeviceFail) {
    Scratch scratch;
    scratch.Write("in.raw", RawColumnsBytes());
    ASSERT_EQ(RunCli({"convert", "in.raw", "in.conv"}, scratch.Folder()).exitCode, 0);
    CliRunSetup full;
    full.standardOutputPath = "/dev/full";
    const std::vector<std::string> commands[] = {
        {"--help"}, {"--version"}, {"-V"}, {"tiles", "--help"}, {"inspect", "in.conv"}};
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        const CliRun run = RunCli(arguments, scratch.Folder(), full);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "heightconv-cli: Cannot write to standard output\n");
    }
    // Both spellings must print the same text when the output does arrive.
    const CliRun version = Succeeded({"-V"}, scratch);
    EXPECT_EQ(version.out, Succeeded({"--version"}, scratch).out);
}

// A reader that has gone (`| head -c0`, a closed viewer): exit status 1, not death by SIGPIPE.
TEST(StandardStreamsTest, AClosedPipeFailsWithExitStatus1) {
    Scratch scratch;
    scratch.Write("in.raw", RawColumnsBytes());
    ASSERT_EQ(RunCli({"convert", "in.raw", "in.conv"}, scratch.Folder()).exitCode, 0);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"inspect", "in.conv"}, ""},
        {{"--help"}, ""},
        {{"mosaic", "--help"}, ""},
        {{"export", "in.conv", "-", "--format", "raw"}, "-: "},
        {{"export", "in.conv", "-", "--format", "png"}, "-: "},
        {{"preview", "in.conv", "-"}, "-: "},
        {{"convert", "in.raw", "-"}, "-: "},
    };
    for (const auto& [arguments, file] : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        CliRunSetup closed;
        closed.standardOutputClosed = true;
        closed.deadline = std::chrono::seconds(30);
        const CliRun run = RunCli(arguments, scratch.Folder(), closed);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.endedBySignal, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "heightconv-cli: " + file + "Cannot write to standard output\n");
    }
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"in.conv", "in.raw"}));
}

// --- --format -----------------------------------------------------------------------------------

TEST(FormatTest, NamesTheKindOfAFileWhateverItsName) {
    Scratch scratch;
    scratch.Write("heights.png", PictureBytes(Grey16Picture(256, 256, MixedSample), "PNG"));
    // The same bytes under an extension that says nothing about the kind, so that only --format
    // can identify them.
    scratch.Write("heights.dat", scratch.Read("heights.png"));
    scratch.Write("heights", RawColumnsBytes());
    scratch.Write("heights.raw", RawColumnsBytes());
    scratch.Write("picture.bmp", PictureBytes(RgbPicture(256, 256, Grey), "PNG"));  // a PNG
    scratch.Write("picture.png", scratch.Read("picture.bmp"));
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"convert", "heights.dat", "a.conv", "--format", "png"},
         {"convert", "heights.png", "b.conv"}},
        {{"convert", "heights", "a.conv", "--format", "raw"}, {"convert", "heights.raw", "b.conv"}},
        {{"convert", "picture.bmp", "a.conv", "--format", "png"},
         {"convert", "picture.png", "b.conv"}},
    };
    // The first command names the format and the second relies on the extension. Both read the
    // same bytes, so the two conversion files must be equal.
    for (const auto& [named, usual] : cases) {
        SCOPED_TRACE(named[1]);
        Succeeded(named, scratch);
        Succeeded(usual, scratch);
        EXPECT_TRUE(scratch.Read("a.conv") == scratch.Read("b.conv"));
    }
    // The format of export names its output.
    Succeeded({"convert", "heights.raw", "raw.conv"}, scratch);
    Succeeded({"export", "raw.conv", "out.dat", "--format", "png"}, scratch);
    // PNG files start with the byte 0x89 followed by the letters PNG; the hex escape ends before
    // the P because P is no hex digit.
    EXPECT_TRUE(scratch.Read("out.dat").starts_with("\x89PNG"));
}

// --- an output over its input -------------------------------------------------------------------

TEST(OutputOverInputTest, IsRefusedBeforeAnythingIsWrittenAlsoThroughALink) {
    Scratch scratch;
    const std::string picture = PictureBytes(Grey16Picture(256, 256, MixedSample), "PNG");
    scratch.Write("same.png", picture);
    // Wine makes no symbolic links: there the second name is the hard link alone.
    std::error_code no_links;
    fs::create_symlink("same.png", scratch.Path("link.png"), no_links);
    fs::create_hard_link(scratch.Path("same.png"), scratch.Path("hard.png"));
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"convert", "same.png", "same.png"}, "same.png"},
        {{"convert", "same.png", "link.png"}, "link.png"},
        {{"convert", "link.png", "hard.png"}, "hard.png"},
        {{"listing", "same.png", "./same.png"}, "./same.png"},
    };
    if (no_links)
        cases = {cases[0], {{"convert", "same.png", "hard.png"}, "hard.png"}, cases[3]};
    for (const auto& [arguments, output] : cases) {
        SCOPED_TRACE(arguments[2]);
        const CliRun run = RunCli(arguments, scratch.Folder());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "heightconv-cli: " + output + ": This is the input file \"" +
                               arguments[1] + "\", which the output would replace: choose " +
                               "another name\n");
        EXPECT_TRUE(scratch.Read("same.png") == picture);
    }
    EXPECT_EQ(scratch.Names(),
              no_links ? (std::vector<std::string>{"hard.png", "same.png"})
                       : (std::vector<std::string>{"hard.png", "link.png", "same.png"}));
}

// Files on two file systems may have the same inode number: only the device and the inode
// together name a file.
TEST(OutputOverInputTest, OneFileIsTheSameInodeOnTheSameDevice) {
    struct Look {
        std::uint64_t device;
        std::uint64_t inode;
    };
    const std::pair<Look, bool> cases[] = {
        {{7, 42}, true},   // the same file
        {{8, 42}, false},  // the same inode number on another device
        {{7, 43}, false},  // another file on the same device
        {{8, 43}, false},
    };
    const FileIdentity input{7, 42, true};
    for (const auto& [look, same] : cases) {
        const FileIdentity output{look.device, look.inode, true};
        EXPECT_EQ(cli::SameFile(input, output), same) << look.device << ":" << look.inode;
    }
}

// --- more than one block ------------------------------------------------------------------------

TEST(LargerInputTest, ListingNotesThatOnlyTheFirstBlockIsUsed) {
    Scratch scratch;
    // Exceeding the block on one side is enough for the note: this picture is one pixel too wide
    // but only 100 high, and the next one is narrow but too tall.
    scratch.Write("big.bmp", PictureBytes(RgbPicture(257, 100, Grey), "BMP"));
    scratch.Write("tall.png", PictureBytes(RgbPicture(10, 300, Grey), "PNG"));
    // Exactly one block, the largest picture that loses nothing, so no note is expected.
    scratch.Write("block.png", PictureBytes(RgbPicture(256, 256, Grey), "PNG"));
    const std::pair<const char*, const char*> cases[] = {
        {"big.bmp",
         "heightconv-cli: big.bmp: Only the top-left 256 × 256 of its 257 × 100 "
         "pixels are used; heightconv-cli tiles converts a whole map\n"},
        {"tall.png",
         "heightconv-cli: tall.png: Only the top-left 256 × 256 of its 10 × 300 "
         "pixels are used; heightconv-cli tiles converts a whole map\n"},
        {"block.png", ""},
    };
    for (const auto& [input, note] : cases) {
        SCOPED_TRACE(input);
        const CliRun run = Succeeded({"listing", input, "levels.txt"}, scratch);
        EXPECT_EQ(run.err, note);
    }
}

// --- export's layout ----------------------------------------------------------------------------

TEST(ExportLayoutTest, GivesBackARowOrderFileByteForByte) {
    Scratch scratch;
    // Multiples of 64 come back as they are.
    const std::string rows =
        RawFileBytes([](int k) { return static_cast<std::uint16_t>((k * 7 % 1025) * 64 % 65536); });
    // The remainder k * 7 % 1025 runs from 0 to 1024, so the samples are multiples of 64, and 1024
    // × 64 = 65536 wraps to 0. Sample 1 is 448 and sample 256 is 767 × 64 = 49088, which tells the
    // two orders apart.
    scratch.Write("rows.r16", rows);
    Succeeded({"convert", "rows.r16", "r.conv", "--layout", "rows"}, scratch);
    Succeeded({"export", "r.conv", "back.r16", "--layout", "rows"}, scratch);
    EXPECT_TRUE(scratch.Read("back.r16") == rows);
    // Without --layout, export writes column order.
    Succeeded({"export", "r.conv", "columns.r16"}, scratch);
    // Sample k = 1 of the row-order file is cell (1, 0), the column-order file's sample 256.
    const std::string columns = scratch.Read("columns.r16");
    // Fatal, because the substr calls below need both strings to be long enough.
    ASSERT_EQ(columns.size(), rows.size());
    EXPECT_EQ(columns.substr(2 * 256, 2), rows.substr(2 * 1, 2));
    // Guards against a layout option without effect: sample 1 is 448 in row order but 49088 in
    // column order.
    EXPECT_FALSE(columns == rows);
}

// --- progress on a terminal ---------------------------------------------------------------------

TEST(ProgressTest, EscapesOnlyWhereTheTerminalUnderstandsThem) {
    Scratch scratch;
    // Two bytes for each of 768 × 512 samples, which makes 3 × 2 = 6 blocks. The values do not
    // matter here, only the count.
    scratch.Write("map.raw", std::string(768 * 512 * 2, '\0'));
    // The runner removes a variable whose value is empty, so the last case runs with TERM unset.
    const std::pair<const char*, bool> cases[] = {
        {"xterm-256color", true}, {"dumb", false}, {"", false}};
    for (const auto& [term, escapes] : cases) {
        SCOPED_TRACE(std::string("TERM=") + term);
        CliRunSetup setup;
        setup.stderrOnTerminal = true;
        setup.environment = {{"TERM", term}};
        // The output name includes the TERM value, so each run gets a name of its own.
        const CliRun run = Succeeded({"tiles", "map.raw", std::string("out-") + term, "--size",
                                      "768x512", "--layout", "rows"},
                                     scratch, setup);
        // The carriage return redraws the line in place and is expected on all three terminals;
        // only escape sequences depend on TERM.
        EXPECT_NE(run.err.find("\r6/6 blocks"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("6 blocks (2.4 MB) in"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\033') != std::string::npos, escapes) << run.err;
    }
}

// The first pass of --scale auto reads the whole map before any block is made: the progress line
// says so, and the summary's time is the whole run's, from the start (here, a map that arrives
// on standard input a second after the program is started; the program itself may start a good
// part of that second later on a loaded machine, so half of it is asked for, where a summary
// that left the first pass out would say about 0.0 s).
TEST(ProgressTest, ScaleAutoShowsItsFirstPassAndTheSummaryTimesTheWholeRun) {
    Scratch scratch;
    const std::string map = RawFileBytes([](int k) { return MixedSample(k % 256, k / 256); });
    CliRunSetup setup;
    setup.stderrOnTerminal = true;
    setup.environment = {{"TERM", "xterm"}};
    setup.standardInput = map;
    setup.standardInputDelay = std::chrono::milliseconds(1000);
    const CliRun run = Succeeded({"tiles", "-", "out", "--format", "raw", "--size", "256x256",
                                  "--layout", "rows", "--scale", "auto"},
                                 scratch, setup);
    EXPECT_NE(run.err.find("\rfinding the least and greatest heights (--scale auto)"),
              std::string::npos)
        << run.err;
    const std::size_t in = run.err.find("1 block (0.4 MB) in ");
    ASSERT_NE(in, std::string::npos) << run.err;
    EXPECT_GE(std::stod(run.err.substr(in + 20)), 0.5) << run.err;
}

}  // namespace
}  // namespace heightconv::cli_testing
