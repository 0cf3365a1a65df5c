// The console's interruptions (Ctrl+C, Ctrl+Break) at each step of making, writing and renaming
// a temporary file must leave the folder with whole files only. Each case runs in a process of
// its own (console_step_child), which interrupts itself at the armed step on its own console.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/temporary_file.h"
#include "tests/support/scratch.h"
#include "tests/support/temporary_file_steps.h"

namespace heightconv {
namespace {

using namespace heightconv::testing;
namespace fs = std::filesystem;

// What a console program ends with when Ctrl+C or Ctrl+Break ends it.
constexpr DWORD kInterruptedExitCode = 0xC000013A;
// The child's word for a console that does not deliver the event.
constexpr DWORD kNotSent = 86;
constexpr DWORD kChildPatienceMilliseconds = 60'000;

struct EventCase {
    DWORD event;
    const char* name;
};
void PrintTo(const EventCase& e, std::ostream* out) {
    *out << e.name;
}

// The program of the build as Wine sees it: a path from the root is on drive Z:.
std::wstring ChildPath() {
    const std::string path = HEIGHTCONV_CONSOLE_STEP_CHILD;
    return PathOf(path.starts_with("/") ? "Z:" + path : path).wstring();
}

// Runs the child for the case and gives its exit status, or the reason it gave none.
DWORD RunChild(DWORD event, TemporaryFileStep step, const fs::path& folder) {
    std::wstring line = L"console_step_child " + std::to_wstring(event) + L" " +
                        std::to_wstring(static_cast<int>(step)) + L" \"" + folder.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(ChildPath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        ADD_FAILURE() << "the child could not start: " << ::GetLastError();
        return 0;
    }
    if (::WaitForSingleObject(process.hProcess, kChildPatienceMilliseconds) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the child still ran after a minute";
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return status;
}

class ConsoleStepTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(ConsoleStepTest, AnInterruptionAtAnyStepLeavesOnlyWholeFiles) {
    const EventCase& e = GetParam();
    for (const StepCase& c : kWriterSteps) {
        SCOPED_TRACE(std::string(e.name) + " at " + c.name);
        TempDir scratch;
        scratch.Write("a.conv", kOldContent);
        scratch.Write("b.conv", kOldContent);
        const DWORD status = RunChild(e.event, c.step, scratch.Path());
        // Every console takes Ctrl+C.
        if (status == kNotSent && e.event != CTRL_C_EVENT)
            GTEST_SKIP() << "this console does not deliver " << e.name
                         << " (Wine 8 answers it with STATUS_NOT_IMPLEMENTED)";
        EXPECT_EQ(status, kInterruptedExitCode);
        EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"a.conv", "b.conv"}));
        EXPECT_EQ(scratch.Read("a.conv"), c.renamed ? kNewContent : kOldContent);
        EXPECT_EQ(scratch.Read("b.conv"), kOldContent);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleStepTest,
                         ::testing::Values(EventCase{CTRL_C_EVENT, "Ctrl+C"},
                                           EventCase{CTRL_BREAK_EVENT, "Ctrl+Break"}),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return info.param.event == CTRL_C_EVENT ? "ControlC" : "ControlBreak";
                         });

}  // namespace
}  // namespace heightconv
