// libFuzzer target for conversion files read back: the analysis and report of inspect and the
// checks and samples of export, run as the commands run them, on any bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "core/error.h"
#include "fuzz_file.h"

namespace {

using namespace heightconv;
using namespace heightconv::cli;

void Run(const Command& command, CommandLine line) {
    line.command = std::string(command.name);
    std::ostringstream out;
    std::ostringstream messages;
    const CommandStreams streams{out, messages, false, false};
    try {
        command.run(line, streams);
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile file(data, size);
    Run(InspectCommand(), {.operands = {file.Path()}});
    // The last byte picks a raw base, so that other bases than the default are tried.
    const std::string base =
        size > 0 ? std::to_string(static_cast<int>(data[size - 1]) * 8 - 8192) : "-8192";
    for (const char* format : {"raw", "png"}) {
        Run(ExportCommand(), {.operands = {file.Path(), "/dev/null"},
                              .options = {{"format", format}, {"raw-base", base}}});
    }
    return 0;
}
