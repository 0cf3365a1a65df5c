#include "core/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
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
// Zero when the program is loaded, and so untouched until used: initialised at start-up, the
// megabyte of slots would cost every run a page fault per slot.
constinit PendingSlot pending_slots[kPendingSlots]{};

// The handler and the threads that make or rename files meet through these two: a thread counts
// itself in before it looks at `ending`, the handler sets `ending` before it looks at the count,
// so either the thread sees the process ending or the handler waits for the thread's step.
std::atomic<bool> ending{false};
std::atomic<int> threads_naming{0};
// A step that the system keeps from finishing (a hung network file system) must not keep the
// process from ending: the handler waits this long at most.
constexpr long kLongestNamingWaitNanoseconds = 2'000'000'000;
constexpr long kNamingPollNanoseconds = 100'000;

void Step(TemporaryFileStep step) {
    if (OnTemporaryFileStep != nullptr)
        OnTemporaryFileStep(step);
}

sigset_t InterruptingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : kInterruptingSignals)
        sigaddset(&set, signal_number);
    return set;
}

// Holds the interrupting signals off this thread while a name comes or goes, so that the
// handler never runs in the middle of it here, and counts the thread in for the handler on
// another thread, which waits for it.
class NamingStep {
  public:
    NamingStep() {
        const sigset_t signals = InterruptingSignals();
        pthread_sigmask(SIG_BLOCK, &signals, &saved_);
        threads_naming.fetch_add(1);
        if (ending.load()) {
            // The handler is removing the files and ending the process: make nothing more.
            threads_naming.fetch_sub(1);
            for (;;)
                ::pause();
        }
    }
    ~NamingStep() {
        threads_naming.fetch_sub(1);
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NamingStep(const NamingStep&) = delete;
    NamingStep& operator=(const NamingStep&) = delete;

  private:
    sigset_t saved_{};
};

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

void WaitForNamingThreads() {
    const timespec pause{0, kNamingPollNanoseconds};
    for (long waited = 0; threads_naming.load() != 0 && waited < kLongestNamingWaitNanoseconds;
         waited += kNamingPollNanoseconds) {
        ::nanosleep(&pause, nullptr);
    }
}

void RemovePendingAndEnd(int signal_number) {
    ending.store(true);
    WaitForNamingThreads();
    Step(TemporaryFileStep::HandlerRemoving);
    for (PendingSlot& slot : pending_slots) {
        if (slot.state.load() == Set)
            ::unlink(slot.path);
    }
    Step(TemporaryFileStep::HandlerRemoved);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

std::string FolderOf(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Creates `name` registered for the handler; the descriptor, or -1 with errno set.
int CreateRegistered(const std::string& name) {
    const NamingStep naming;
    Step(TemporaryFileStep::Naming);
    RememberPending(name);
    Step(TemporaryFileStep::Opening);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    const int error_number = errno;
    if (fd < 0)
        ForgetPending(name);
    Step(TemporaryFileStep::Opened);
    errno = error_number;
    return fd;
}

}  // namespace

Destination LookAtDestination(const std::string& path) {
    Destination destination{path, false, std::nullopt};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return destination;  // a new file, or a folder that is missing: open will say
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const auto target = std::filesystem::canonical(path, error);
        if (error || ::stat(target.c_str(), &info) != 0)
            return destination;
        destination.path = target.string();
    }
    destination.isDeviceOrPipe = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    if (S_ISREG(info.st_mode))
        destination.mode = info.st_mode & 07777;
    return destination;
}

int CreateTemporaryFileBeside(const Destination& destination, std::string& temporary_path) {
    const std::string folder = FolderOf(destination.path);
    // Seeding costs far more than a name, and a tiles run makes thousands: once per thread.
    thread_local std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            folder + "/.heightconv-" + std::to_string(random() % 1000000000) + ".tmp";
        const int fd = CreateRegistered(name);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (destination.mode)
            ::fchmod(fd, *destination.mode);
        temporary_path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int MoveTemporaryFileOver(const std::string& temporary_path, const Destination& destination) {
    int error_number = 0;
    {
        const NamingStep naming;
        Step(TemporaryFileStep::Renaming);
        if (::rename(temporary_path.c_str(), destination.path.c_str()) == 0) {
            Step(TemporaryFileStep::Renamed);
            ForgetPending(temporary_path);
            return 0;
        }
        error_number = errno;
    }
    RemoveTemporaryFile(temporary_path);
    return error_number;
}

void RemoveTemporaryFile(const std::string& temporary_path) {
    const NamingStep naming;
    ::unlink(temporary_path.c_str());
    ForgetPending(temporary_path);
}

void RemoveTemporaryFileOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    // One interruption at a time: a second signal waits until the process ends with the first.
    action.sa_mask = InterruptingSignals();
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kInterruptingSignals)
        ::sigaction(signal_number, &action, nullptr);
}

}  // namespace heightconv
