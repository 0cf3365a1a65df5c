// An interrupting signal at each step of making, writing and renaming a temporary file, in the
// writing thread itself and in another thread, must leave the folder with whole files only.
#include <pthread.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/file_io.h"
#include "core/temporary_file.h"
#include "tests/support/scratch.h"
#include "tests/support/temporary_file_steps.h"

namespace heightconv {
namespace {

// What the step hook does, set by a forked child before it writes.
enum class HookAction { None, RaiseHere, SignalMainThread };
std::atomic<HookAction> hook_action{HookAction::None};
std::atomic<int> armed_step{-1};
std::atomic<bool> handler_has_removed{false};
pthread_t main_thread;

constexpr long kHandlerLingerNanoseconds = 300'000'000;
constexpr auto kWriterPatience = std::chrono::milliseconds(500);

// Waits for the handler in another thread to have removed the files, but no longer than the
// patience: a handler that waits for this thread's step must not be kept waiting for ever.
void WaitForHandlerRemoval() {
    const auto deadline = std::chrono::steady_clock::now() + kWriterPatience;
    while (!handler_has_removed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// The library leaves this undefined; the test program's definition interrupts at the armed step.
void OnTemporaryFileStep(TemporaryFileStep step) {
    if (step == TemporaryFileStep::HandlerRemoved) {
        // Async-signal-safe only: gives other threads time to make what a faulty handler missed.
        handler_has_removed.store(true);
        const timespec linger{0, kHandlerLingerNanoseconds};
        ::nanosleep(&linger, nullptr);
        return;
    }
    if (static_cast<int>(step) != armed_step.load())
        return;
    armed_step.store(-1);  // once: the same step of a later file goes through
    if (hook_action.load() == HookAction::RaiseHere) {
        std::raise(SIGTERM);
    } else if (hook_action.load() == HookAction::SignalMainThread) {
        ::pthread_kill(main_thread, SIGTERM);
        WaitForHandlerRemoval();
    }
}

namespace {

using namespace heightconv::testing;
namespace fs = std::filesystem;

void WriteReplacing(const std::string& path) {
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(std::as_bytes(std::span(kNewContent, sizeof kNewContent - 1)), 1);
    file.Close();
}

class SignalStepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteWholeFile(dir_ / "a.conv", kOldContent);
        WriteWholeFile(dir_ / "b.conv", kOldContent);
    }

    // The folder after a child that wrote a.conv then b.conv was interrupted at `step`.
    void ExpectOnlyWholeFiles(const StepCase& c) {
        EXPECT_EQ(NamesIn(dir_.Path()), (std::vector<std::string>{"a.conv", "b.conv"}));
        EXPECT_EQ(ReadWholeFile(dir_ / "a.conv"), c.renamed ? kNewContent : kOldContent);
        EXPECT_EQ(ReadWholeFile(dir_ / "b.conv"), kOldContent);
    }

    TempDir dir_;
};

TEST_F(SignalStepTest, ASignalInTheWritingThreadAtAnyStepLeavesOnlyWholeFiles) {
    for (const StepCase& c : kWriterSteps) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string report = InChild([&] {
            RemoveTemporaryFileOnSignals();
            hook_action.store(HookAction::RaiseHere);
            armed_step.store(static_cast<int>(c.step));
            WriteReplacing(dir_ / "a.conv");
            WriteReplacing(dir_ / "b.conv");
            return std::string("signal ignored");
        });
        EXPECT_EQ(report, " (child ended abnormally)");
        ExpectOnlyWholeFiles(c);
    }
}

// The handler runs in the main thread while a writer is at the step; the writer goes on as soon
// as the handler has removed what it knew of, so a handler that did not wait for the step, or
// let the writer start another file afterwards, would leave a temporary file behind.
TEST_F(SignalStepTest, ASignalHandledInAnotherThreadAtAnyStepLeavesOnlyWholeFiles) {
    for (const StepCase& c : kWriterSteps) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string report = InChild([&] {
            RemoveTemporaryFileOnSignals();
            main_thread = ::pthread_self();
            hook_action.store(HookAction::SignalMainThread);
            armed_step.store(static_cast<int>(c.step));
            std::thread writer([&] {
                WriteReplacing(dir_ / "a.conv");
                WriteReplacing(dir_ / "b.conv");
            });
            writer.join();
            // The signal may still be on its way to this thread.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return std::string("signal ignored");
        });
        EXPECT_EQ(report, " (child ended abnormally)");
        ExpectOnlyWholeFiles(c);
    }
}

}  // namespace
}  // namespace heightconv
