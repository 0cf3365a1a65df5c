#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error.h"
#include "tests/support/scratch.h"

// The helpers that reach the system: descriptors, children, identities and limits (POSIX).
namespace heightconv::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

}  // namespace

void LimitMemoryToHeadroom(std::size_t headroom_bytes) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom_bytes;
    const rlimit address_space = {limit, limit};
    ::setrlimit(RLIMIT_AS, &address_space);
}

std::string SystemWordsForMissingFile() {
    return "No such file or directory";
}

std::string SystemWordsForFolder() {
    return "Is a directory";
}

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool HasFifos() {
    return true;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

bool IsSymbolicLink(const std::string& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

std::uint64_t ThisProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::uint64_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::uint64_t>(child);
}

int CountOpenFds() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string InChild(const std::function<std::string()>& action) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::string report;
        try {
            report = action();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(pipe_fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // never back into the test runner
    }
    ::close(pipe_fds[1]);
    std::string report;
    std::array<char, 256> buffer;
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (child ended abnormally)";
    return report;
}

bool DropRoot() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() != 0;
}

bool UseUpFileDescriptors() {
    // The sanitizer checks an object's dynamic type through a pipe of its own the first time it
    // meets the type; let it do so, for each error type a file command throws, while descriptors
    // are still free.
    MessageOf([] { throw Error("warm-up"); });
    MessageOf([] {
        const FileError warm_up(EMFILE, "warm-up");
        if (warm_up.ErrorNumber() == EMFILE)
            throw warm_up;
    });
    const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest_free < 0)
        return false;
    ::close(lowest_free);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace heightconv::testing
