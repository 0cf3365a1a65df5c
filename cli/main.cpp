#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/temporary_file.h"

namespace {

using namespace heightconv;
using namespace heightconv::cli;

constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kUsageError = 2;

int ReportUsageError(const UsageError& error) {
    const std::string help = error.Command().empty() ? "--help" : error.Command() + " --help";
    std::cerr << kProgramName << ": " << error.what() << "\n"
              << "Try '" << kProgramName << " " << help << "' for more information.\n";
    return kUsageError;
}

void RunCommand(const CommandLine& line) {
    if (line.command == "convert")
        RunConvert(line);
    else if (line.command == "listing")
        RunListing(line);
    else if (line.command == "inspect")
        RunInspect(line, std::cout);
    else if (line.command == "export")
        RunExport(line, std::cerr);
    else if (line.command == "tiles")
        RunTiles(line, std::cerr, ::isatty(STDERR_FILENO) == 1);
}

}  // namespace

int main(int argc, char** argv) {
    RemoveTemporaryFileOnSignals();
    try {
        const CommandLine line = ParseCommandLine({argv + 1, argv + argc});
        if (line.version) {
            std::cout << VersionText();
            return kSuccess;
        }
        if (line.help) {
            std::cout << HelpText(line.command);
            return kSuccess;
        }
        RunCommand(line);
        std::cout.flush();
        if (std::cout)
            return kSuccess;
        std::cerr << kProgramName << ": " << messages::kCannotWriteReport << "\n";
    } catch (const UsageError& error) {
        return ReportUsageError(error);
    } catch (const Error& error) {
        std::cerr << kProgramName << ": " << error.what() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramName << ": " << messages::kOutOfMemory << "\n";
    } catch (const std::exception& error) {
        std::cerr << kProgramName << ": " << error.what() << "\n";
    }
    return kCommandFailed;
}
