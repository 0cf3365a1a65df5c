// The program that ConsoleStepTest interrupts: on a console of its own, it replaces two files,
// "a.conv" and "b.conv" in FOLDER, and sends its console's event EVENT (0 Ctrl+C, 1 Ctrl+Break)
// at step STEP (a TemporaryFileStep) of the first:
//   console_step_child EVENT STEP FOLDER
// It ends as the interruption ends it, or with kNotSent when its console does not deliver that
// event, or with 0 when the interruption never came.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

#include "core/file_io.h"
#include "core/temporary_file.h"
#include "tests/support/temporary_file_steps.h"

namespace heightconv {
namespace {

// Apart from any status the C runtime ends with (abort's is 3).
constexpr int kNotSent = 86;
constexpr int kUsage = 2;
constexpr auto kHandlerLinger = std::chrono::milliseconds(300);
constexpr auto kWriterPatience = std::chrono::milliseconds(500);
// Wine readies a new console in the background.
constexpr auto kConsoleReady = std::chrono::milliseconds(500);
constexpr auto kHandlerOnItsWay = std::chrono::seconds(2);

std::atomic<int> armed_step{-1};
std::atomic<DWORD> armed_event{CTRL_C_EVENT};
std::atomic<bool> handler_has_removed{false};

// Waits for the handler to have removed the files, but no longer than the patience: a handler
// that waits for this thread's step must not be kept waiting for ever.
void WaitForHandlerRemoval() {
    const auto deadline = std::chrono::steady_clock::now() + kWriterPatience;
    while (!handler_has_removed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

using testing::kNewContent;

void WriteReplacing(const std::string& path) {
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(std::as_bytes(std::span(kNewContent, sizeof kNewContent - 1)), 1);
    file.Close();
}

}  // namespace

// The library leaves this undefined; this program's definition interrupts at the armed step.
// The console's handler runs on a thread of its own while the writer is at the step: a handler
// that did not wait for the step, or let the writer start another file afterwards, would leave
// a temporary file behind.
void OnTemporaryFileStep(TemporaryFileStep step) {
    if (step == TemporaryFileStep::HandlerRemoved) {
        // Gives the writer time to make what a faulty handler missed.
        handler_has_removed.store(true);
        std::this_thread::sleep_for(kHandlerLinger);
        return;
    }
    if (static_cast<int>(step) != armed_step.load())
        return;
    armed_step.store(-1);  // once: the same step of a later file goes through
    if (!::GenerateConsoleCtrlEvent(armed_event.load(), 0))
        std::_Exit(kNotSent);
    WaitForHandlerRemoval();
}

}  // namespace heightconv

int main(int argc, char** argv) {
    using namespace heightconv;
    if (argc != 4)
        return kUsage;
    // A console of its own, which the event reaches and nothing else.
    ::FreeConsole();
    ::AllocConsole();
    std::this_thread::sleep_for(kConsoleReady);
    RemoveTemporaryFileOnSignals();
    const std::string folder = argv[3];
    armed_event.store(static_cast<DWORD>(std::atoi(argv[1])));
    armed_step.store(std::atoi(argv[2]));
    std::thread writer([&] {
        WriteReplacing(folder + "/a.conv");
        WriteReplacing(folder + "/b.conv");
    });
    writer.join();
    std::this_thread::sleep_for(kHandlerOnItsWay);
    return 0;
}
