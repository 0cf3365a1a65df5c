#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <thread>

#include "cli_runner.h"
#include "core/file_io.h"

namespace heightconv::cli_testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kPollMilliseconds = 5;
// What a console program ends with when an interruption ends it (STATUS_CONTROL_C_EXIT).
constexpr DWORD kInterruptedExitCode = 0xC000013A;
// The interruptions, numbered apart from any exit status: Ctrl+C, Ctrl+Break, the console
// closing.
constexpr int kControlC = 1000 + CTRL_C_EVENT;
constexpr int kControlBreak = 1000 + CTRL_BREAK_EVENT;
constexpr int kConsoleClosing = 1000 + CTRL_CLOSE_EVENT;

std::wstring Wide(const std::string& text) {
    return PathOf(text).wstring();
}

// The program's path as Wine sees it: a path of the build from the root is on drive Z:.
std::wstring ProgramPath(const CliRunSetup& setup) {
    const std::string path = setup.program.empty() ? HEIGHTCONV_CLI_PATH : setup.program;
    return Wide(path.starts_with("/") ? "Z:" + path : path);
}

// One argument as the C runtime's parser reads it back: quoted, with the backslashes before a
// quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L" \"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool Removed(const std::wstring& entry) {
    for (const wchar_t* name : {L"DISPLAY=", L"WAYLAND_DISPLAY=", L"QT_QPA_PLATFORM="}) {
        if (entry.starts_with(name))
            return true;
    }
    return false;
}

// The test's environment without a display of any kind, with the setup's changes.
std::wstring Environment(const CliRunSetup& setup) {
    std::wstring block;
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        bool changed = Removed(text);
        for (const auto& [name, value] : setup.environment)
            changed = changed || text.starts_with(Wide(name) + L"=");
        if (!changed)
            block += text + L'\0';
    }
    ::FreeEnvironmentStringsW(own);
    for (const auto& [name, value] : setup.environment) {
        if (!value.empty())
            block += Wide(name) + L"=" + Wide(value) + L'\0';
    }
    block += L'\0';
    return block;
}

HANDLE Inheritable(HANDLE handle) {
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

// Reads a pipe to its end into `text`, on a thread of its own.
std::thread Collect(HANDLE pipe, std::string& text) {
    return std::thread([pipe, &text] {
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
            text.append(buffer, got);
        ::CloseHandle(pipe);
    });
}

// Wine's own export, which Windows has not.
bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The test stays when its own console's Ctrl+C or Ctrl+Break is for the program.
BOOL WINAPI StayOnInterruption(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The programs run on the test's own console, as from a user's: made once, fresh, so that its
// events reach this test's programs and nothing else. Stays on Ctrl+C by a handler rather than
// by ignoring Ctrl+C, which its programs would inherit.
void ReadyOwnConsole() {
    static const bool kReady = [] {
        ::FreeConsole();
        ::AllocConsole();
        return ::SetConsoleCtrlHandler(StayOnInterruption, TRUE) != FALSE;
    }();
    (void)kReady;
}

// The console window whose program is `process_id`: Windows names a console's window by its
// program.
HWND ConsoleWindowOf(DWORD process_id) {
    struct Search {
        DWORD process;
        HWND window;
    } search{process_id, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t kind[32] = {};
            ::GetClassNameW(window, kind, 32);
            if (owner != wanted.process || std::wcscmp(kind, L"ConsoleWindowClass") != 0)
                return TRUE;
            wanted.window = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// Interrupts the program as a user would: Ctrl+C on the console it shares with the test,
// Ctrl+Break to its own process group, the closing of a console of its own by its window. False
// while its window is not there yet, for the caller to try again.
bool Interrupt(DWORD process_id, int interruption) {
    switch (interruption) {
        case kControlC:
            return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
        case kControlBreak:
            return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process_id) != FALSE;
        default: {
            const HWND window = ConsoleWindowOf(process_id);
            return window != nullptr && ::PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
}

// How many threads the process runs.
int ThreadsOf(DWORD process_id) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int threads = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == process_id ? 1 : 0;
    ::CloseHandle(snapshot);
    return threads;
}

// Wine delivers Ctrl+C as a Unix SIGINT, on which it starts a thread: in a process still
// loading its libraries that corrupts Wine's own heap ("corrupted double-linked list") or hangs
// the process. There an interruption waits until the program runs threads of its own, when it
// is at work.
bool ReadyForInterruption(DWORD process_id) {
    static const bool kUnderWine = UnderWine();
    return !kUnderWine || ThreadsOf(process_id) > 1;
}

// Wine now and then never finishes ending a process that Ctrl+C ends: of its threads only the
// one ending it is left, blocked inside Wine (in NtTerminateProcess). Until the program has
// ended, an interrupted run keeps more threads than that (the handler's, and the main thread,
// which waits for the handler to end the process), so a last thread left alone this long is
// Wine's, and the runner finishes the ending as the handler asked.
constexpr auto kWineEndingPatience = std::chrono::seconds(2);

class WineEnding {
  public:
    // Whether the interrupted process is Wine's unfinished ending, asked at each poll.
    bool LeftUnfinished(DWORD process_id) {
        static const bool kUnderWine = UnderWine();
        if (!kUnderWine || ThreadsOf(process_id) != 1) {
            alone_ = false;
            return false;
        }
        const auto now = Clock::now();
        if (!alone_) {
            alone_ = true;
            aloneSince_ = now;
        }
        return now - aloneSince_ >= kWineEndingPatience;
    }

  private:
    bool alone_ = false;
    Clock::time_point aloneSince_{};
};

// How the program is started for the interruption it is to get: Ctrl+Break reaches a process
// group of its own, which takes no Ctrl+C; the console that closes is its own.
DWORD CreationFlags(const CliRunSetup& setup) {
    if (!setup.signalAfter || setup.signalNumber == kControlC)
        return 0;
    return setup.signalNumber == kControlBreak ? CREATE_NEW_PROCESS_GROUP : CREATE_NEW_CONSOLE;
}

}  // namespace

const std::vector<int>& Interruptions() {
    static const std::vector<int> kEvents =
        UnderWine() ? std::vector<int>{kControlC}
                    : std::vector<int>{kControlBreak, kControlC, kConsoleClosing};
    return kEvents;
}

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder,
              const CliRunSetup& setup) {
    CliRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    HANDLE err_read = nullptr, err_write = nullptr;
    if (setup.standardInput) {
        ::CreatePipe(&in_read, &in_write, nullptr, 0);
    } else {
        in_read = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    }
    if (setup.standardOutputPath.empty()) {
        ::CreatePipe(&out_read, &out_write, nullptr, 0);
        if (setup.standardOutputClosed) {
            ::CloseHandle(out_read);
            out_read = nullptr;
        }
    } else {
        out_write =
            ::CreateFileW(Wide(setup.standardOutputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                          &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ::CreatePipe(&err_read, &err_write, nullptr, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = Inheritable(in_read);
    startup.hStdOutput = Inheritable(out_write);
    startup.hStdError = Inheritable(err_write);
    std::wstring line = L"heightconv-cli";
    for (const std::string& argument : arguments)
        AppendQuoted(line, Wide(argument));
    std::wstring environment = Environment(setup);
    PROCESS_INFORMATION process{};
    ReadyOwnConsole();
    const auto start = Clock::now();
    const bool started =
        ::CreateProcessW(ProgramPath(setup).c_str(), line.data(), nullptr, nullptr, TRUE,
                         CreationFlags(setup) | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                         Wide(folder).c_str(), &startup, &process);
    for (HANDLE child_end : {in_read, out_write, err_write}) {
        if (child_end != nullptr && child_end != INVALID_HANDLE_VALUE)
            ::CloseHandle(child_end);
    }
    if (!started) {
        for (HANDLE parent_end : {in_write, out_read, err_read}) {
            if (parent_end != nullptr)
                ::CloseHandle(parent_end);
        }
        run.err = "the test could not start " + PathText(std::filesystem::path(ProgramPath(setup)));
        return run;
    }
    std::thread out_reader, err_reader = Collect(err_read, run.err), feeder;
    if (out_read != nullptr)
        out_reader = Collect(out_read, run.out);
    if (setup.standardInput) {
        feeder = std::thread([in_write, &setup] {
            std::this_thread::sleep_for(setup.standardInputDelay);
            const std::string& bytes = *setup.standardInput;
            for (std::size_t done = 0; done < bytes.size();) {
                DWORD put = 0;
                if (!::WriteFile(in_write, bytes.data() + done,
                                 static_cast<DWORD>(bytes.size() - done), &put, nullptr) ||
                    put == 0)
                    break;  // the program stopped reading
                done += put;
            }
            ::CloseHandle(in_write);
        });
    }

    bool signalled = false;
    WineEnding wine_ending;
    while (::WaitForSingleObject(process.hProcess, kPollMilliseconds) == WAIT_TIMEOUT) {
        const auto elapsed = Clock::now() - start;
        if (!signalled && setup.signalAfter && elapsed >= *setup.signalAfter &&
            ReadyForInterruption(process.dwProcessId))
            signalled = Interrupt(process.dwProcessId, setup.signalNumber);
        if (signalled && wine_ending.LeftUnfinished(process.dwProcessId))
            ::TerminateProcess(process.hProcess, kInterruptedExitCode);
        if (elapsed >= setup.deadline) {
            ::TerminateProcess(process.hProcess, 1);
            run.timedOut = true;
        }
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (std::thread* thread : {&feeder, &out_reader, &err_reader}) {
        if (thread->joinable())
            thread->join();
    }
    if (signalled && status == kInterruptedExitCode)
        run.endedBySignal = setup.signalNumber;
    else if (!run.timedOut)
        run.exitCode = static_cast<int>(status);
    if (run.timedOut)
        run.err +=
            "\n<killed: still running after " + std::to_string(setup.deadline.count()) + " s>";
    return run;
}

}  // namespace heightconv::cli_testing
