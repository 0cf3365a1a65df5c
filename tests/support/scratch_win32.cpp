#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <string_view>
#include <system_error>

#include "core/file_io.h"
#include "tests/support/scratch.h"

// The helpers that reach the system, on Windows: what the process holds open is counted in
// handles; a test cannot fork a child, drop root or lower a descriptor limit there, so those
// report that they cannot.
namespace heightconv::testing {

namespace fs = std::filesystem;

void LimitMemoryToHeadroom(std::size_t headroom_bytes) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limit.ProcessMemoryLimit = memory.PrivateUsage + headroom_bytes;
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);
    ::AssignProcessToJobObject(job, ::GetCurrentProcess());
}

namespace {

std::string SystemWords(DWORD code) {
    std::string text = std::system_category().message(static_cast<int>(code));
    while (!text.empty() && std::string_view(" .\r\n").find(text.back()) != std::string::npos)
        text.pop_back();
    return text;
}

}  // namespace

// Windows opens a folder as a file for nobody: access denied.
std::string SystemWordsForMissingFile() {
    return SystemWords(ERROR_FILE_NOT_FOUND);
}

std::string SystemWordsForFolder() {
    return SystemWords(ERROR_ACCESS_DENIED);
}

bool MakeFifo(const std::string&) {
    return false;
}

bool HasFifos() {
    return false;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    const fs::path link_path = PathOf(link);
    const DWORD target_attributes =
        ::GetFileAttributesW((link_path.parent_path() / PathOf(target)).c_str());
    const bool folder = target_attributes != INVALID_FILE_ATTRIBUTES &&
                        (target_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const DWORD flags =
        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    // Wine answers yes and makes nothing: a link is made when one is there.
    return ::CreateSymbolicLinkW(link_path.c_str(), PathOf(target).make_preferred().c_str(),
                                 flags) &&
           IsSymbolicLink(link);
}

bool IsSymbolicLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(PathOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::uint64_t ThisProcessId() {
    return ::GetCurrentProcessId();
}

// This program, started and ended before it runs anything.
std::uint64_t EndedProcessId() {
    wchar_t program[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process))
        return 0;
    ::TerminateProcess(process.hProcess, 0);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return process.dwProcessId;
}

int CountOpenFds() {
    DWORD handles = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    return static_cast<int>(handles);
}

std::string InChild(const std::function<std::string()>&) {
    return std::string(kSkip) + "Windows forks no child process";
}

bool DropRoot() {
    return false;
}

bool UseUpFileDescriptors() {
    return false;
}

}  // namespace heightconv::testing
