#include "cli/command_line.h"

#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/nearest_word.h"

#include <gtest/gtest.h>

namespace heightconv::cli {
namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;
};

TEST(CommandLineTest, TakesOptionsAnywhereAfterTheCommandInEitherForm) {
    // A word after an option is its value even when it starts with a dash, "--first-byte=" gives
    // an empty value, a repeated option keeps the last one, and after "--" everything is an
    // operand.
    const ParseCase cases[] = {
        {{"convert", "--raw-base", "-8192", "a.raw", "b.conv"},
         {"a.raw", "b.conv"},
         {{"raw-base", "-8192"}}},
        {{"convert", "a.raw", "--layout=rows", "b.conv", "--first-byte="},
         {"a.raw", "b.conv"},
         {{"layout", "rows"}, {"first-byte", ""}}},
        {{"convert", "a.raw", "b", "--modifier", "1", "--modifier", "2"},
         {"a.raw", "b"},
         {{"modifier", "2"}}},
        {{"export", "--", "--odd name.conv", "-"}, {"--odd name.conv", "-"}, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.command, c.arguments.front());
        EXPECT_EQ(line.operands, c.operands);
        EXPECT_EQ(line.options, c.options);
        EXPECT_FALSE(line.help);
    }
}

TEST(CommandLineTest, EveryCommandsHelpDescribesEachOfItsOptions) {
    for (const Command* command : Commands()) {
        SCOPED_TRACE(std::string(command->name));
        EXPECT_EQ(FindCommand(command->name), command);
        EXPECT_NE(HelpText("").find("  " + std::string(command->name) + " "), std::string::npos);
        const std::string help = HelpText(std::string(command->name));
        EXPECT_TRUE(help.starts_with("Usage: heightconv-cli " + std::string(command->name)));
        for (const auto option : OptionNames(command->options))
            EXPECT_NE(help.find("--" + std::string(option)), std::string::npos) << option;
    }
    EXPECT_EQ(FindCommand("conv"), nullptr);
}

TEST(CommandLineTest, TheNearestCommandOrOptionIsSuggested) {
    const std::vector<std::string_view> known{"convert", "listing", "inspect", "export", "tiles"};
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"conv", "convert"},     // cut short
        {"covnert", "convert"},  // two letters swapped
        {"itlse", "tiles"},      // two pairs swapped: two edits, as four replacements are not
        {"tile", "tiles"},      {"inspekt", "inspect"},
        {"lsting", "listing"},  {"x", ""},
        {"mosaic", ""},         {"co", ""},
    };
    for (const auto& [typed, nearest] : cases) {
        const auto found = NearestWord(typed, known);
        EXPECT_EQ(found.value_or(""), nearest) << typed;
    }
}

TEST(CommandLineTest, HelpNeedsNoOperands) {
    const CommandLine line = ParseCommandLine({"export", "--help"});
    EXPECT_TRUE(line.help);
    EXPECT_EQ(line.command, "export");
    // An option that was not given yields the fallback passed by the caller.
    EXPECT_EQ(line.Option("raw-base", "-8192"), "-8192");
}

}  // namespace
}  // namespace heightconv::cli
