#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace heightconv::cli_testing {
namespace {

struct UsageCase {
    std::vector<std::string> arguments;
    std::string first_line;  // of stderr, after "heightconv-cli: "
    std::string hint;        // what the second line points to
};

TEST(UsageTest, AnUnclearCommandLineExitsWith2AndAHintToHelp) {
    Scratch scratch;
    const UsageCase cases[] = {
        {{}, "no command given", "--help"},
        {{"transmogrify"}, "unknown command 'transmogrify'", "--help"},
        {{"--version", "x"}, "unexpected argument 'x'", "--help"},
        {{"convert", "in.raw"}, "convert needs INPUT OUTPUT; missing OUTPUT", "convert --help"},
        {{"inspect", "a", "b"}, "unexpected argument 'b'", "inspect --help"},
        {{"convert", "a.raw", "b", "--colour", "red"},
         "convert has no option '--colour'",
         "convert --help"},
        {{"export", "a", "b.png", "--modifier", "3"},
         "export has no option '--modifier'",
         "export --help"},
        {{"convert", "a.raw", "b", "--raw-base"},
         "option '--raw-base' needs a value",
         "convert --help"},
        {{"convert", "a.raw", "b", "-q"}, "unknown option '-q'", "convert --help"},
        {{"convert", "a.raw", "b", "--layout", "diagonal"},
         "--layout takes columns or rows, not 'diagonal'",
         "convert --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        const CliRun run = RunCli(c.arguments, scratch.folder());
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "heightconv-cli: " + c.first_line + "\nTry 'heightconv-cli " + c.hint +
                               "' for more information.\n");
    }
    EXPECT_TRUE(scratch.Names().empty());
}

struct HelpCase {
    std::string command;
    std::vector<std::string> mentions;  // every option with its default
};

TEST(UsageTest, HelpDescribesEveryOptionWithItsDefault) {
    Scratch scratch;
    const HelpCase cases[] = {
        {"",
         {"convert INPUT OUTPUT", "listing PICTURE OUTPUT", "inspect CONVERSION_FILE",
          "export CONVERSION_FILE OUTPUT", "--version", "Exit status"}},
        {"convert",
         {"--modifier N", "(default 18)", "--raw-base N", "(default -8192)", "--first-byte TEXT",
          "(default \"22\")", "--second-byte TEXT", "(default \"23\")", "--layout columns|rows",
          "(default columns)", "clamps", ".ico, .emf and .wmf"}},
        {"listing", {"listing PICTURE OUTPUT"}},
        {"inspect", {"raw rule", "picture rule", "393,234"}},
        {"export", {"--raw-base N", "(default -8192", "65,504"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("help of '" + c.command + "'");
        const CliRun run = RunCli(c.command.empty() ? std::vector<std::string>{"--help"}
                                                    : std::vector<std::string>{c.command, "--help"},
                                  scratch.folder());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        for (const auto& mention : c.mentions)
            EXPECT_NE(run.out.find(mention), std::string::npos) << "missing: " << mention;
    }
    const CliRun version = RunCli({"--version"}, scratch.folder());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(version.out.starts_with("heightconv-cli ")) << version.out;
}

}  // namespace
}  // namespace heightconv::cli_testing
