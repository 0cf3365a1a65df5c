#include "core/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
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

// Temporary files in progress, for the signal handler, which may only read plain memory. Each
// slot is claimed by one writer at a time, so several threads can write files at once.
constexpr int kPendingSlots = 256;
enum SlotState : int { Free = 0, Claimed = 1, Set = 2 };
struct PendingSlot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
PendingSlot pending_slots[kPendingSlots];

// A path that finds no free slot is simply not removed on a signal.
void RememberPending(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return;
    for (PendingSlot& slot : pending_slots) {
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Claimed)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(Set);
            return;
        }
    }
}

void ForgetPending(const std::string& path) {
    for (PendingSlot& slot : pending_slots) {
        if (slot.state.load() == Set && path == slot.path) {
            slot.state.store(Free);
            return;
        }
    }
}

void RemovePendingAndEnd(int signal_number) {
    for (PendingSlot& slot : pending_slots) {
        if (slot.state.load() == Set)
            ::unlink(slot.path);
    }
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
    // Seeding costs far more than a name, and a tiles run makes thousands: once per thread.
    thread_local std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            folder + "/.heightconv-" + std::to_string(random() % 1000000000) + ".tmp";
        // Known to the signal handler before it exists, so no interruption can leave it behind.
        RememberPending(name);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0) {
            const int error_number = errno;
            ForgetPending(name);
            errno = error_number;
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat existing {};
        if (::stat(resolved.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(fd, existing.st_mode & 07777);
        temporary_path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int MoveTemporaryFileOver(const std::string& temporary_path, const std::string& destination) {
    if (::rename(temporary_path.c_str(), ResolvedDestination(destination).c_str()) == 0) {
        ForgetPending(temporary_path);
        return 0;
    }
    const int error_number = errno;
    RemoveTemporaryFile(temporary_path);
    return error_number;
}

void RemoveTemporaryFile(const std::string& temporary_path) {
    ::unlink(temporary_path.c_str());
    ForgetPending(temporary_path);
}

void RemoveTemporaryFileOnSignals() {
    for (const int signal_number : kInterruptingSignals)
        std::signal(signal_number, RemovePendingAndEnd);
}

}  // namespace heightconv
