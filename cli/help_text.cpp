#include "cli/help_text.h"

#include "cli/command_line.h"
#include "cli/command_table.h"

namespace heightconv::cli {
namespace {

constexpr char kProgramHelpStart[] = R"(Usage: heightconv-cli COMMAND ARGUMENTS [OPTIONS]

Converts 256 × 256 terrain height blocks into conversion files (393,234 bytes), as the
heightconv window does, and gets the heights back out of them.

Commands:
)";

constexpr char kProgramHelpEnd[] = R"(
  heightconv-cli COMMAND --help   describes one command and its options
  heightconv-cli --version, -V    prints the version

A file operand "-" is standard input or output. Exit status: 0 on success, 1 when a command
fails (the reason on stderr, after the name of the file it concerns), 2 for a command line
that does not say what to do. Output files are written whole or not at all; an existing file
is replaced.
)";

// Usage lines in one column: "  convert INPUT OUTPUT       make a conversion file ...".
constexpr std::size_t kSummaryColumn = 29;

std::string CommandsSection() {
    std::string text;
    for (const Command* command : Commands()) {
        std::string usage = "  " + std::string(command->name);
        for (const auto operand : command->operands)
            usage += " " + std::string(operand);
        // At least one space has to separate usage and summary. "  tiles INPUT OUTDIR" is 20
        // characters and gets 9 spaces; a usage of 28 still fits with one, and from 29 on the
        // summary moves to the next line, indented to the same column.
        if (usage.size() + 1 > kSummaryColumn)
            usage += "\n" + std::string(kSummaryColumn, ' ');
        else
            usage.append(kSummaryColumn - usage.size(), ' ');
        text += usage + std::string(command->summary) + "\n";
    }
    return text;
}

}  // namespace

std::string HelpText(const std::string& command) {
    if (const Command* found = FindCommand(command)) {
        const std::string options =
            found->options.empty() ? "" : "Options:\n" + OptionsHelp(found->options);
        return std::string(found->help) + options + std::string(found->notes);
    }
    return kProgramHelpStart + CommandsSection() + kProgramHelpEnd;
}

std::string VersionText() {
    return std::string(kProgramName) + " " + HEIGHTCONV_VERSION + "\n";
}

}  // namespace heightconv::cli
