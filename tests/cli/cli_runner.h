#pragma once

#include <string>
#include <vector>

namespace heightconv::cli_testing {

struct CliRun {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the built heightconv-cli with `arguments` in `folder`, with no display in its
// environment, and collects its exit status and both output streams.
CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace heightconv::cli_testing
