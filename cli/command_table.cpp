#include "cli/command_table.h"

#include <array>

namespace heightconv::cli {

std::span<const Command* const> Commands() {
    static const std::array<const Command*, 5> kCommands{
        &ConvertCommand(), &ListingCommand(), &InspectCommand(), &ExportCommand(), &TilesCommand(),
    };
    return kCommands;
}

const Command* FindCommand(std::string_view name) {
    for (const Command* command : Commands()) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

}  // namespace heightconv::cli
