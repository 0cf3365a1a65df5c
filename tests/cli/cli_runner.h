#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace heightconv::cli_testing {

struct CliRun {
    int exitCode = -1;               // -1 when the program did not exit normally
    int endedBySignal = 0;           // the signal that ended it, or 0
    bool timedOut = false;           // killed at the deadline
    long peakResidentKilobytes = 0;  // the system's count of the most memory it held
    std::string out;
    std::string err;
};

// The ways a user interrupts a run that this system delivers, to send as `signalNumber`:
// SIGTERM, SIGINT and SIGHUP; on Windows the console's Ctrl+Break, Ctrl+C and closing, which end
// the program as a signal does (reported in `endedBySignal` as the one sent). Under Wine Ctrl+C
// alone: Wine 8 answers Ctrl+Break with STATUS_NOT_IMPLEMENTED, and ends the processes of a
// console that closes without telling them.
const std::vector<int>& Interruptions();

// How a run is set up beyond its arguments.
struct CliRunSetup {
    std::string program;  // a copy of heightconv-cli elsewhere; empty for the built one
    std::optional<std::string> standardInput;         // fed through a pipe; otherwise /dev/null
    std::chrono::milliseconds standardInputDelay{0};  // before the first byte is fed
    std::string standardOutputPath;     // a file to write stdout into instead of a pipe
    bool standardOutputClosed = false;  // a pipe whose reader has gone before the start
    bool stderrOnTerminal = false;      // stderr on a pseudo-terminal (read into err)
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child; "" unsets
    // Sends `signalNumber` this long after the start.
    std::optional<std::chrono::microseconds> signalAfter;
    int signalNumber = SIGTERM;
    // RLIMIT_FSIZE in the child, with SIGXFSZ ignored so that a write past it fails with EFBIG
    // (not on Windows).
    std::optional<long long> fileSizeLimit;
    // A child still running then is killed and reported, so that a hang fails the test.
    std::chrono::seconds deadline{120};
    // The most address space the child may map (RLIMIT_AS), when set (not on Windows).
    std::optional<std::uint64_t> addressSpaceLimit;
};

// Runs the built heightconv-cli with `arguments` in `folder`, with no display in its
// environment, and collects its exit status and both output streams.
CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder,
              const CliRunSetup& setup = {});

}  // namespace heightconv::cli_testing
