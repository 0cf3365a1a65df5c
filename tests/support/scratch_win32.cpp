#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <string_view>
#include <system_error>

#include "tests/support/scratch.h"

// The helpers that reach the system, on Windows: what the process holds open is counted in
// handles; a test cannot fork a child, drop root or lower a descriptor limit there, so those
// report that they cannot.
namespace heightconv::testing {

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
