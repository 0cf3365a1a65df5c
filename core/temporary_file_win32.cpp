#include "core/temporary_file.h"

#include <windows.h>

#include <random>

#include "core/file_io.h"
#include "core/pending_files.h"
#include "core/win32_handles.h"

namespace heightconv {
namespace {

constexpr int kNameAttempts = 100;
constexpr DWORD kNamingPollMilliseconds = 1;
constexpr long kNanosecondsPerMillisecond = 1'000'000;
// What a console program ends with when Ctrl+C ends it (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedExitCode = 0xC000013A;

using pending::Step;

// The console's handler runs on a thread of its own, so nothing is held off here: a thread that
// makes or renames a file counts itself in, and the handler waits for it.
class NamingStep {
  public:
    NamingStep() {
        if (!pending::EnterNaming()) {
            // The handler is removing the files and ending the process: make nothing more.
            for (;;)
                ::Sleep(INFINITE);
        }
    }
    ~NamingStep() { pending::LeaveNaming(); }
    NamingStep(const NamingStep&) = delete;
    NamingStep& operator=(const NamingStep&) = delete;
};

void PauseBriefly() {
    ::Sleep(kNamingPollMilliseconds);
}

// The files are opened with FILE_SHARE_DELETE, so one still being written goes when the
// process ends and its handle closes.
void Delete(const char* path) {
    ::DeleteFileW(PathOf(path).c_str());
}

// Ctrl+C, Ctrl+Break, the console closing, the user logging off, the system shutting down.
BOOL WINAPI RemovePendingAndEnd(DWORD) {
    pending::BeginEnding(PauseBriefly, kNamingPollMilliseconds * kNanosecondsPerMillisecond);
    Step(TemporaryFileStep::HandlerRemoving);
    pending::RemoveAll(Delete);
    Step(TemporaryFileStep::HandlerRemoved);
    // As the default handler ends the process, but without running anything of the process's
    // own on the way out, which other threads may be in the middle of.
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
    return TRUE;
}

// Creates `name` registered for the handler; the handle as a descriptor, or -1 with
// GetLastError set.
int CreateRegistered(const std::string& name) {
    const NamingStep naming;
    Step(TemporaryFileStep::Naming);
    pending::Remember(name);
    Step(TemporaryFileStep::Opening);
    const int fd = FromHandle(::CreateFileW(PathOf(name).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = ::GetLastError();
    if (fd < 0)
        pending::Forget(name);
    Step(TemporaryFileStep::Opened);
    ::SetLastError(error);
    return fd;
}

// The file a link or junction leads to, as the system names it once opened.
std::string FinalPath(const std::string& path) {
    const HANDLE handle = ::CreateFileW(
        PathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length + 1);
        length =
            ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    ::CloseHandle(handle);
    if (length == 0 || length >= final.size())
        return path;
    final.resize(length);
    return PathText(std::filesystem::path(final));
}

}  // namespace

Destination LookAtDestination(const std::string& path) {
    Destination destination{path, false, std::nullopt};
    const DWORD attributes = ::GetFileAttributesW(PathOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A new file, a folder that is missing, or a device such as NUL, which has no
        // attributes to show but opens.
        const HANDLE handle = ::CreateFileW(PathOf(path).c_str(), 0, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            destination.isDeviceOrPipe = ::GetFileType(handle) != FILE_TYPE_DISK;
            ::CloseHandle(handle);
        }
        return destination;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        destination.path = FinalPath(path);
    return destination;
}

int CreateTemporaryFileBeside(const Destination& destination, std::string& temporary_path) {
    const std::string folder = pending::FolderOf(destination.path);
    // Seeding costs far more than a name, and a tiles run makes thousands: once per thread.
    thread_local std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            folder + "/.heightconv-" + std::to_string(random() % 1000000000) + ".tmp";
        const int fd = CreateRegistered(name);
        if (fd < 0) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return -1;
        }
        temporary_path = name;
        return fd;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return -1;
}

int MoveTemporaryFileOver(const std::string& temporary_path, const Destination& destination) {
    int error_number = 0;
    {
        const NamingStep naming;
        Step(TemporaryFileStep::Renaming);
        if (::MoveFileExW(PathOf(temporary_path).c_str(), PathOf(destination.path).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Step(TemporaryFileStep::Renamed);
            pending::Forget(temporary_path);
            return 0;
        }
        error_number = static_cast<int>(::GetLastError());
    }
    RemoveTemporaryFile(temporary_path);
    return error_number;
}

void RemoveTemporaryFile(const std::string& temporary_path) {
    const NamingStep naming;
    ::DeleteFileW(PathOf(temporary_path).c_str());
    pending::Forget(temporary_path);
}

void RemoveTemporaryFileOnSignals() {
    ::SetConsoleCtrlHandler(RemovePendingAndEnd, TRUE);
}

}  // namespace heightconv
