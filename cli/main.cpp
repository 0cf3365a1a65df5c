#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/file_operand.h"
#include "cli/help_text.h"
#include "cli/option_advice.h"
#include "core/console_text.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/temporary_file.h"

namespace {

using namespace heightconv;
using namespace heightconv::cli;

constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kUsageError = 2;

// Both report what the user wrote and what files hold, shown as plain text (console_text.h).
int ReportUsageError(const UsageError& error) {
    const std::string help = error.Command().empty() ? "--help" : error.Command() + " --help";
    std::cerr << kProgramName << ": " << PlainText(error.what()) << "\n"
              << "Try '" << kProgramName << " " << PlainText(help) << "' for more information.\n";
    return kUsageError;
}

int ReportFailure(const std::string& message) {
    std::cerr << kProgramName << ": " << PlainText(message) << "\n";
    return kCommandFailed;
}

// A terminal that is not "dumb" takes the escape that clears the rest of a progress line.
bool TerminalUnderstandsEscapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// What --help and --version print, and the reports and files sent to "-", must all arrive:
// a full device or a closed pipe is a failure.
int EndWithStandardOutputFlushed() {
    // Output may sit in the buffer until now, so a write error may show only after this flush; the
    // stream's state also keeps earlier failures.
    std::cout.flush();
    if (std::cout)
        return kSuccess;
    return ReportFailure(messages::kCannotWriteStandardOutput);
}

int Run(const std::vector<std::string>& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    if (line.version) {
        std::cout << VersionText();
        return EndWithStandardOutputFlushed();
    }
    if (line.help) {
        std::cout << HelpText(line.command);
        return EndWithStandardOutputFlushed();
    }
    // Standard error is tested, not standard output, so redirecting the output leaves this
    // unchanged.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const CommandStreams streams{std::cout, std::cerr, terminal,
                                 terminal && TerminalUnderstandsEscapes()};
    FindCommand(line.command)->run(line, streams);
    return EndWithStandardOutputFlushed();
}

// Runs the command line and reports its failure: the exit status.
int RunReportingFailures(int argc, char** argv) {
    try {
        return Run(ProgramArguments(argc, argv));
    } catch (const UsageError& error) {
        return ReportUsageError(error);
    } catch (const FileFailure& failure) {
        return ReportFailure(failure.File() + ": " + failure.what());
    } catch (const Error& error) {
        return ReportFailure(WithOptionAdvice(error));
    } catch (const std::bad_alloc&) {
        return ReportFailure(messages::kOutOfMemory);
    } catch (const std::exception& error) {
        return ReportFailure(error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of standard output that has gone is a failure to report (exit status 1), not a
    // reason to die unannounced.
    FailWritesWhoseReaderHasGone();
    RemoveTemporaryFileOnSignals();
    UseBinaryStandardStreams();
    const int status = RunReportingFailures(argc, argv);
    EndWithoutInterruptions();
    return status;
}
