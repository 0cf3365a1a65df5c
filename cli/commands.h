#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace heightconv::cli {

// Each command throws Error when it fails and UsageError for an option value it cannot take.
void RunConvert(const CommandLine& line);
void RunListing(const CommandLine& line);
// The report goes to `report`.
void RunInspect(const CommandLine& line, std::ostream& report);
// A note on how to convert back goes to `notes` when the header needs options.
void RunExport(const CommandLine& line, std::ostream& notes);

}  // namespace heightconv::cli
