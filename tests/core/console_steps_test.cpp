// The console's interruptions (Ctrl+C, Ctrl+Break) at each step of making, writing and renaming
// a temporary file must leave the folder with whole files only. The console's handler runs on a
// thread of its own while the writer is at the step: a handler that did not wait for the step,
// or let the writer start another file afterwards, would leave a temporary file behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/file_io.h"
#include "core/temporary_file.h"
#include "tests/support/scratch.h"

namespace heightconv {
namespace {

std::atomic<int> armed_step{-1};
std::atomic<DWORD> armed_event{CTRL_C_EVENT};
std::atomic<bool> handler_has_removed{false};

constexpr auto kHandlerLinger = std::chrono::milliseconds(300);
constexpr auto kWriterPatience = std::chrono::milliseconds(500);
// What a console program ends with when Ctrl+C or Ctrl+Break ends it.
constexpr int kInterruptedExitCode = static_cast<int>(0xC000013A);

// Waits for the handler to have removed the files, but no longer than the patience: a handler
// that waits for this thread's step must not be kept waiting for ever.
void WaitForHandlerRemoval() {
    const auto deadline = std::chrono::steady_clock::now() + kWriterPatience;
    while (!handler_has_removed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// The library leaves this undefined; the test program's definition interrupts at the armed step.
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
    ::GenerateConsoleCtrlEvent(armed_event.load(), 0);
    WaitForHandlerRemoval();
}

namespace {

using namespace heightconv::testing;
namespace fs = std::filesystem;

constexpr auto kConsoleReady = std::chrono::milliseconds(500);

constexpr char kOldContent[] = "keep";
constexpr char kNewContent[] = "new content";

void WriteReplacing(const std::string& path) {
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(std::as_bytes(std::span(kNewContent, sizeof kNewContent - 1)), 1);
    file.Close();
}

struct StepCase {
    TemporaryFileStep step;
    const char* name;
    // Whether the new file is in place when the interruption takes effect: a rename once begun
    // is finished before the handler removes anything.
    bool renamed;
};

const StepCase kWriterSteps[] = {
    {TemporaryFileStep::Naming, "naming", false},  {TemporaryFileStep::Opening, "opening", false},
    {TemporaryFileStep::Opened, "opened", false},  {TemporaryFileStep::Renaming, "renaming", true},
    {TemporaryFileStep::Renamed, "renamed", true},
};

struct EventCase {
    DWORD event;
    const char* name;
};
const EventCase kEvents[] = {{CTRL_C_EVENT, "Ctrl+C"}, {CTRL_BREAK_EVENT, "Ctrl+Break"}};

TEST(ConsoleStepTest, AnInterruptionAtAnyStepLeavesOnlyWholeFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const EventCase& e : kEvents) {
        for (const StepCase& c : kWriterSteps) {
            SCOPED_TRACE(std::string(e.name) + " at " + c.name);
            // The child runs the test again up to here, so the folder is named by the case
            // alone, and made afresh by the parent only.
            const fs::path dir =
                fs::temp_directory_path() / ("heightconv-console-step-" + std::to_string(e.event) +
                                             "-" + std::to_string(static_cast<int>(c.step)));
            if (!::testing::internal::InDeathTestChild()) {
                fs::remove_all(dir);
                fs::create_directory(dir);
                WriteWholeFile((dir / "a.conv").string(), kOldContent);
                WriteWholeFile((dir / "b.conv").string(), kOldContent);
            }
            EXPECT_EXIT(
                {
                    // A console of its own, which the event reaches and nothing else; Wine
                    // readies it in the background.
                    ::FreeConsole();
                    ::AllocConsole();
                    std::this_thread::sleep_for(kConsoleReady);
                    RemoveTemporaryFileOnSignals();
                    armed_event.store(e.event);
                    armed_step.store(static_cast<int>(c.step));
                    std::thread writer([&] {
                        WriteReplacing((dir / "a.conv").string());
                        WriteReplacing((dir / "b.conv").string());
                    });
                    writer.join();
                    // The handler may still be on its way.
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                    std::_Exit(0);
                },
                ::testing::ExitedWithCode(kInterruptedExitCode), "");
            EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"a.conv", "b.conv"}));
            EXPECT_EQ(ReadWholeFile((dir / "a.conv").string()),
                      c.renamed ? kNewContent : kOldContent);
            EXPECT_EQ(ReadWholeFile((dir / "b.conv").string()), kOldContent);
            fs::remove_all(dir);
        }
    }
}

}  // namespace
}  // namespace heightconv
