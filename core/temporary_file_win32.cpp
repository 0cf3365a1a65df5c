#include "core/temporary_file.h"

#include <windows.h>

#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "core/file_io.h"
#include "core/pending_files.h"
#include "core/win32_handles.h"

namespace heightconv {
namespace {

constexpr int kNameAttempts = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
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
    // The program is ending by itself, its files whole: it ends the process, alone, as two
    // threads ending a process at once can leave Wine with a thread that never ends.
    if (!pending::ClaimEnding()) {
        for (;;)
            ::Sleep(INFINITE);
    }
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
// GetLastError set. A link of that name is opened itself, and so exists: nothing is ever made
// through one.
int CreateRegistered(const std::string& name) {
    const NamingStep naming;
    Step(TemporaryFileStep::Naming);
    pending::Remember(name);
    Step(TemporaryFileStep::Opening);
    const int fd = FromHandle(
        ::CreateFileW(PathOf(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD error = ::GetLastError();
    if (fd < 0)
        pending::Forget(name);
    Step(TemporaryFileStep::Opened);
    ::SetLastError(error);
    return fd;
}

// The file a link or junction leads to, as the system names it once opened.
std::string FinalPath(const std::string& path) {
    const HANDLE handle = ::CreateFileW(PathOf(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    const std::string final = FinalPathOfHandle(handle);
    ::CloseHandle(handle);
    return final.empty() ? path : final;
}

std::string FreshTemporaryName() {
    return pending::FreshTemporaryName(::GetCurrentProcessId());
}

// Whether `name` is a temporary file of a process of this host that is no longer running: no
// process has its id, or the one that has has ended (and is only kept by someone's handle).
bool IsLeftByADeadProcess(std::string_view name) {
    const std::optional<std::uint64_t> pid =
        pending::ProcessOfTemporaryName(name, ::GetCurrentProcessId());
    if (!pid || *pid > MAXDWORD)
        return false;
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(*pid));
    if (process == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;  // denied: it runs, as another user
    DWORD status = 0;
    const bool ended = ::GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

// Removes, once per folder and process, what dead processes of this host left in the folder.
void RemoveDeadTemporariesOnce(HANDLE folder) {
    static std::mutex mutex;
    static std::set<std::pair<std::uint64_t, std::uint64_t>> swept;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info))
        return;
    const std::uint64_t index =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert({info.dwVolumeSerialNumber, index}).second)
            return;
    }
    const std::string path = FinalPathOfHandle(folder);
    if (path.empty())
        return;  // a folder that cannot be named keeps what is in it
    WIN32_FIND_DATAW entry{};
    const HANDLE listing = ::FindFirstFileW(PathOf(path + "/*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = PathText(std::filesystem::path(entry.cFileName));
        if (IsLeftByADeadProcess(name))
            ::DeleteFileW(PathOf(path + "/" + name).c_str());
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
}

// The same for the folder at `path`, opened for the time it takes.
void RemoveDeadTemporariesOnceAt(const std::string& path) {
    const HANDLE folder =
        ::CreateFileW(PathOf(path).c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, kShareAll,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return;
    RemoveDeadTemporariesOnce(folder);
    ::CloseHandle(folder);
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
    RemoveDeadTemporariesOnceAt(folder);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = folder + "/" + FreshTemporaryName();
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

// Windows keeps no mode of the kind POSIX does; a file made new has the folder's permissions.
int CreateTemporaryFileIn(int folder_fd, const std::string& folder_path, std::optional<mode_t>,
                          std::string& temporary_name) {
    RemoveDeadTemporariesOnce(ToHandle(folder_fd));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        const int fd = CreateRegistered(folder_path + "/" + name);
        if (fd < 0) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return -1;
        }
        temporary_name = name;
        return fd;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return -1;
}

// The folder's path is what the caller has pinned by holding the folder open, and a rename
// replaces the entry of that name, a link itself and never its target.
int MoveTemporaryFileIn(int folder_fd, const std::string& folder_path,
                        const std::string& temporary_name, const std::string& name) {
    const std::string temporary_path = folder_path + "/" + temporary_name;
    int error_number = 0;
    {
        const NamingStep naming;
        Step(TemporaryFileStep::Renaming);
        if (::MoveFileExW(PathOf(temporary_path).c_str(), PathOf(folder_path + "/" + name).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Step(TemporaryFileStep::Renamed);
            pending::Forget(temporary_path);
            return 0;
        }
        error_number = static_cast<int>(::GetLastError());
    }
    RemoveTemporaryFileIn(folder_fd, folder_path, temporary_name);
    return error_number;
}

void RemoveTemporaryFileIn(int, const std::string& folder_path, const std::string& temporary_name) {
    RemoveTemporaryFile(folder_path + "/" + temporary_name);
}

void RemoveDeadTemporariesIn(int folder_fd) {
    RemoveDeadTemporariesOnce(ToHandle(folder_fd));
}

std::string HostNameForTemporaries() {
    static const std::string kHost = [] {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
        if (!::GetComputerNameW(name, &length))
            return pending::HostNameForNames("");
        return pending::HostNameForNames(PathText(std::filesystem::path(name)));
    }();
    return kHost;
}

void EndWithoutInterruptions() {
    if (pending::ClaimEnding())
        return;
    // The console's handler is ending the process.
    for (;;)
        ::Sleep(INFINITE);
}

void RemoveTemporaryFileOnSignals() {
    ::SetConsoleCtrlHandler(RemovePendingAndEnd, TRUE);
}

}  // namespace heightconv
