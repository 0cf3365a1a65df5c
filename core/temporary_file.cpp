#include "temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace heightconv {
namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // before the umask, as for any new file
constexpr std::array kInterruptingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The one temporary file in progress, for the signal handler: it may only read plain memory.
char pending_path[PATH_MAX];
volatile std::sig_atomic_t pending_path_set = 0;

void RememberPending(const std::string& path) {
    if (path.size() >= sizeof pending_path)
        return;
    pending_path_set = 0;
    std::memcpy(pending_path, path.c_str(), path.size() + 1);
    pending_path_set = 1;
}

void ForgetPending() {
    pending_path_set = 0;
}

void RemovePendingAndEnd(int signal_number) {
    if (pending_path_set)
        ::unlink(pending_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A link is followed, so that replacing it writes the file it names, as writing in place does.
std::string ResolvedDestination(const std::string& destination) {
    std::error_code error;
    if (!std::filesystem::is_symlink(destination, error))
        return destination;
    const auto target = std::filesystem::canonical(destination, error);
    return error ? destination : target.string();
}

std::string FolderOf(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

int CreateTemporaryFileBeside(const std::string& destination, std::string& temporary_path) {
    const std::string resolved = ResolvedDestination(destination);
    const std::string folder = FolderOf(resolved);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            folder + "/.heightconv-" + std::to_string(random() % 1000000000) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        struct stat existing {};
        if (::stat(resolved.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(fd, existing.st_mode & 07777);
        temporary_path = name;
        RememberPending(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int MoveTemporaryFileOver(const std::string& temporary_path, const std::string& destination) {
    if (::rename(temporary_path.c_str(), ResolvedDestination(destination).c_str()) == 0) {
        ForgetPending();
        return 0;
    }
    const int error_number = errno;
    RemoveTemporaryFile(temporary_path);
    return error_number;
}

void RemoveTemporaryFile(const std::string& temporary_path) {
    ::unlink(temporary_path.c_str());
    ForgetPending();
}

void RemoveTemporaryFileOnSignals() {
    for (const int signal_number : kInterruptingSignals)
        std::signal(signal_number, RemovePendingAndEnd);
}

}  // namespace heightconv
