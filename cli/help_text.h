#pragma once

#include <string>

namespace heightconv::cli {

// The text of --help for the program (command "") or for one command.
std::string HelpText(const std::string& command);

// The text of --version.
std::string VersionText();

}  // namespace heightconv::cli
