#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace heightconv::cli {
namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;
};

TEST(CommandLineTest, TakesOptionsAnywhereAfterTheCommandInEitherForm) {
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

TEST(CommandLineTest, HelpNeedsNoOperands) {
    const CommandLine line = ParseCommandLine({"export", "--help"});
    EXPECT_TRUE(line.help);
    EXPECT_EQ(line.command, "export");
    EXPECT_EQ(line.Option("raw-base", "-8192"), "-8192");
}

}  // namespace
}  // namespace heightconv::cli
