#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/height_listing.h"
#include "core/height_store.h"

// Folders, files and child processes for the tests of the file commands.
namespace heightconv::file_testing {

namespace fs = std::filesystem;

inline constexpr uid_t kNobody = 65534;
inline constexpr std::string_view kSkip = "skip: ";

// A fresh folder per test, readable by every user so that a child without root can reach it.
class TempDir {
  public:
    TempDir() {
        std::string name = (fs::temp_directory_path() / "heightconv-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = name;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& path, std::string_view content, fs::perms mode) {
    std::ofstream(path, std::ios::binary).write(content.data(), std::ssize(content));
    fs::permissions(path, mode);
}

inline int CountOpenFds() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The message of the Error that `command` throws, or "no error".
inline std::string MessageOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// Like MessageOf, and flags any file left open, whichever way the command ended.
inline std::string LeakFreeMessageOf(const std::function<void()>& command) {
    const int before = CountOpenFds();
    std::string message = MessageOf(command);
    const int leaked = CountOpenFds() - before;
    if (leaked != 0)
        message += " (" + std::to_string(leaked) + " files left open)";
    return message;
}

// Runs `action` in a forked child, for limits and identities the test process must keep, and
// returns the text it reports.
inline std::string InChild(const std::function<std::string()>& action) {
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

// Root passes every permission check, so the child gives up root before a permission test.
inline bool DropRoot() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() != 0;
}

// For a child only: the descriptor limit drops to the lowest free descriptor, so that nothing
// more can be opened.
inline bool UseUpFileDescriptors() {
    // The sanitizer checks an exception's type through a pipe of its own the first time it meets
    // it; let it do so while descriptors are still free.
    MessageOf([] { throw Error("warm-up"); });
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

// Why the child could not run the test here, when its report says so.
inline std::optional<std::string_view> SkipReason(std::string_view report) {
    if (!report.starts_with(kSkip))
        return std::nullopt;
    return report.substr(kSkip.size());
}

inline std::string AsString(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Levels and heights that differ from cell to cell, so misplaced data shows.
inline std::unique_ptr<HeightStore> MixedStore() {
    auto store = std::make_unique<HeightStore>();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            store->Heightmap[x][y] = static_cast<std::uint8_t>(x * 7 + y * 13);
        }
    }
    ConvertHeightmap(*store, 18);
    store->HeaderWords = BuildHeader("22", "23");
    return store;
}

}  // namespace heightconv::file_testing
