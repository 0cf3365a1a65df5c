#include "core/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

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

// Creates `name` (in `folder_fd`, or by path with AT_FDCWD), registered for the handler as
// `path`; the descriptor, or -1 with errno set.
int CreateRegistered(int folder_fd, const std::string& name, const std::string& path) {
    const NamingStep naming;
    Step(TemporaryFileStep::Naming);
    pending::Remember(path);
    Step(TemporaryFileStep::Opening);
    const int fd = ::openat(folder_fd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewFileMode);
    const int error_number = errno;
    if (fd < 0)
        pending::Forget(path);
    Step(TemporaryFileStep::Opened);
    errno = error_number;
    return fd;
}

std::string FreshTemporaryName() {
    return pending::FreshTemporaryName(static_cast<std::uint64_t>(::getpid()));
}

// Whether `name` is a temporary file of a process of this host that is no longer running.
bool IsLeftByADeadProcess(std::string_view name) {
    const std::optional<std::uint64_t> pid =
        pending::ProcessOfTemporaryName(name, static_cast<std::uint64_t>(::getpid()));
    if (!pid || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    // A process that exists, even one of another user (EPERM), is running.
    return ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
}

// Removes, once per folder and process, what dead processes of this host left in the folder.
void RemoveDeadTemporariesOnce(int folder_fd) {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat info {};
    if (::fstat(folder_fd, &info) != 0)
        return;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert({info.st_dev, info.st_ino}).second)
            return;
    }
    const int listing = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (folder == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return;  // a folder that cannot be listed keeps what is in it
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (IsLeftByADeadProcess(entry->d_name))
            ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::closedir(folder);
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
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        RemoveDeadTemporariesOnce(folder_fd);
        ::close(folder_fd);
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = folder + "/" + FreshTemporaryName();
        const int fd = CreateRegistered(AT_FDCWD, name, name);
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

int CreateTemporaryFileIn(int folder_fd, const std::string& folder_path, std::optional<mode_t> mode,
                          std::string& temporary_name) {
    RemoveDeadTemporariesOnce(folder_fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        const int fd = CreateRegistered(folder_fd, name, folder_path + "/" + name);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (mode)
            ::fchmod(fd, *mode);
        temporary_name = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int MoveTemporaryFileIn(int folder_fd, const std::string& folder_path,
                        const std::string& temporary_name, const std::string& name) {
    const std::string temporary_path = folder_path + "/" + temporary_name;
    int error_number = 0;
    {
        const NamingStep naming;
        Step(TemporaryFileStep::Renaming);
        if (::renameat(folder_fd, temporary_name.c_str(), folder_fd, name.c_str()) == 0) {
            Step(TemporaryFileStep::Renamed);
            pending::Forget(temporary_path);
            return 0;
        }
        error_number = errno;
    }
    RemoveTemporaryFileIn(folder_fd, folder_path, temporary_name);
    return error_number;
}

void RemoveTemporaryFileIn(int folder_fd, const std::string& folder_path,
                           const std::string& temporary_name) {
    const NamingStep naming;
    ::unlinkat(folder_fd, temporary_name.c_str(), 0);
    pending::Forget(folder_path + "/" + temporary_name);
}

void RemoveDeadTemporariesIn(int folder_fd) {
    RemoveDeadTemporariesOnce(folder_fd);
}

std::string HostNameForTemporaries() {
    static const std::string kHost = [] {
        std::array<char, HOST_NAME_MAX + 1> name{};
        if (::gethostname(name.data(), name.size() - 1) != 0)
            return pending::HostNameForNames("");
        return pending::HostNameForNames(name.data());
    }();
    return kHost;
}

void EndWithoutInterruptions() {}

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
