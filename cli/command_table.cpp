/*
 * Keeps the one list that listing and lookup share; a new command needs an entry and a larger
 * array size, and the static array keeps the returned span valid.
 */
#include "cli/command_table.h"

#include <array>

namespace heightconv::cli {

std::span<const Command* const> Commands() {
    static const std::array<const Command*, 7> kCommands{
        &ConvertCommand(), &ListingCommand(), &InspectCommand(), &ExportCommand(),
        &TilesCommand(),   &MosaicCommand(),  &PreviewCommand(),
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
