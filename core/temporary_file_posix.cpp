#include "core/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>

#include "core/pending_files.h"

namespace heightconv {
namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // before the umask, as for any new file
constexpr std::array kInterruptingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr long kNamingPollNanoseconds = 100'000;

using pending::Step;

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
        if (!pending::EnterNaming()) {
            // The handler is removing the files and ending the process: make nothing more.
            for (;;)
                ::pause();
        }
    }
    ~NamingStep() {
        pending::LeaveNaming();
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    NamingStep(const NamingStep&) = delete;
    NamingStep& operator=(const NamingStep&) = delete;

  private:
    sigset_t saved_{};
};

void PauseBriefly() {
    const timespec pause{0, kNamingPollNanoseconds};
    ::nanosleep(&pause, nullptr);
}

void Unlink(const char* path) {
    ::unlink(path);
}

void RemovePendingAndEnd(int signal_number) {
    pending::BeginEnding(PauseBriefly, kNamingPollNanoseconds);
    Step(TemporaryFileStep::HandlerRemoving);
    pending::RemoveAll(Unlink);
    Step(TemporaryFileStep::HandlerRemoved);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// Creates `name` registered for the handler; the descriptor, or -1 with errno set.
int CreateRegistered(const std::string& name) {
    const NamingStep naming;
    Step(TemporaryFileStep::Naming);
    pending::Remember(name);
    Step(TemporaryFileStep::Opening);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    const int error_number = errno;
    if (fd < 0)
        pending::Forget(name);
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
    const std::string folder = pending::FolderOf(destination.path);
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
            pending::Forget(temporary_path);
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
    pending::Forget(temporary_path);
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
