#pragma once

#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_table.h"

namespace heightconv::cli {

// Where a command writes besides its files: reports and files sent to "-" go to `out`; notes,
// progress and the summary to `messages`. `messagesOnTerminal` says whether `messages` is a
// terminal that understands escape sequences (progress is shown only there).
struct CommandStreams {
    std::ostream& out;
    std::ostream& messages;
    bool messagesOnTerminal = false;
    bool terminalUnderstandsEscapes = false;
};

// One command of the program: everything the parser, the help and the dispatch need.
struct Command {
    std::string_view name;
    std::vector<std::string_view> operands;  // in their order, as the usage line names them
    std::vector<OptionEntry> options;        // its table, in the order its help lists them
    std::string_view summary;                // its line in the program's help
    // The text of "COMMAND --help" before its "Options:", which the table gives, and after.
    std::string_view help;
    std::string_view notes;
    // Runs the command; throws Error when it fails and UsageError for a value it cannot take.
    void (*run)(const CommandLine& line, const CommandStreams& streams);
};

// Every command, in the order the program's help lists them.
std::span<const Command* const> Commands();

// The command of that name, or nullptr.
const Command* FindCommand(std::string_view name);

// The commands, each defined beside what it does.
const Command& ConvertCommand();
const Command& ListingCommand();
const Command& InspectCommand();
const Command& ExportCommand();
const Command& TilesCommand();
const Command& MosaicCommand();
const Command& PreviewCommand();

}  // namespace heightconv::cli
