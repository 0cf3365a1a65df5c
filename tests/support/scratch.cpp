/*
 * Gives tests real files, folders and processes to work on. Commands run for the message of the
 * Error they throw, with open descriptors counted before and after. A forked child sends its
 * result back as text through a pipe, so an action can give up root or use up descriptors there
 * while the test process keeps its own.
 */
#include "tests/support/scratch.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/error.h"

namespace heightconv::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

}  // namespace

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the members take the name after the
    // call.
    std::string name = (fs::temp_directory_path() / "heightconv-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name;
    folder_ = name;
    // mkdtemp creates the folder with mode 0700; this widens it to 0755.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    WriteWholeFile(path, bytes);
    return path;
}

std::string TempDir::Read(std::string_view name) const {
    return Exists(name) ? ReadWholeFile(Path(name)) : "<missing>";
}

bool TempDir::Exists(std::string_view name) const {
    std::error_code error;
    return fs::exists(path_ / name, error);
}

std::vector<std::string> TempDir::Names() const {
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty text, which is why TempDir::Read asks Exists first.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, std::string_view content, fs::perms mode) {
    // The temporary stream closes at the end of this statement, so the bytes are out before the
    // mode changes.
    std::ofstream(path, std::ios::binary).write(content.data(), std::ssize(content));
    fs::permissions(path, mode);
}

// The count includes the descriptor the iterator itself holds on the folder; it cancels out when
// two counts are subtracted.
int CountOpenFds() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Exceptions other than Error pass through to the caller.
std::string MessageOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

std::string LeakFreeMessageOf(const std::function<void()>& command) {
    const int before = CountOpenFds();
    std::string message = MessageOf(command);
    const int leaked = CountOpenFds() - before;
    if (leaked != 0)
        message += " (" + std::to_string(leaked) + " files left open)";
    return message;
}

// The returned view points into the report's text, which must outlive it: "skip: no root" gives
// "no root".
std::optional<std::string_view> SkipReason(std::string_view report) {
    if (!report.starts_with(kSkip))
        return std::nullopt;
    return report.substr(kSkip.size());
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
        // write may take just part of the report, so the loop goes on from the first byte not yet
        // sent.
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(pipe_fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // never back into the test runner
    }
    ::close(pipe_fds[1]);
    // The report is read to its end before waitpid: a child blocked on a full pipe would never
    // exit. The end shows only because the parent closed its own write end.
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
    // Groups and group id go first, since after setuid the process may no longer change them.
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
    // open returned the lowest free number, and the limit is one above the highest number allowed:
    // with 0 to 4 open it returns 5, and a limit of 5 leaves no free number.
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace heightconv::testing
