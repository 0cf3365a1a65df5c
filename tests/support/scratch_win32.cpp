#include <windows.h>

#include "tests/support/scratch.h"

// The helpers that reach the system, on Windows: what the process holds open is counted in
// handles; a test cannot fork a child, drop root or lower a descriptor limit there, so those
// report that they cannot.
namespace heightconv::testing {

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
