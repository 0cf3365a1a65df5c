#include "cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace heightconv::cli_testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollMilliseconds = 5;
constexpr int kChildCouldNotStart = 127;

// The child's end of each stream and the parent's, -1 where there is none.
struct Streams {
    int inRead = -1, inWrite = -1;
    int outRead = -1, outWrite = -1;
    int errRead = -1, errWrite = -1;
};

void CloseIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool OpenStreams(const CliRunSetup& setup, Streams& s) {
    int pipe_fds[2];
    if (setup.standardInput) {
        if (::pipe(pipe_fds) != 0)
            return false;
        s.inRead = pipe_fds[0];
        s.inWrite = pipe_fds[1];
    }
    if (setup.standardOutputPath.empty()) {
        if (::pipe(pipe_fds) != 0)
            return false;
        s.outRead = pipe_fds[0];
        s.outWrite = pipe_fds[1];
        if (setup.standardOutputClosed)
            CloseIfOpen(s.outRead);
    }
    if (setup.stderrOnTerminal)
        return ::openpty(&s.errRead, &s.errWrite, nullptr, nullptr, nullptr) == 0;
    if (::pipe(pipe_fds) != 0)
        return false;
    s.errRead = pipe_fds[0];
    s.errWrite = pipe_fds[1];
    return true;
}

[[noreturn]] void BecomeTheProgram(const std::vector<std::string>& arguments,
                                   const std::string& folder, const CliRunSetup& setup,
                                   Streams& s) {
    const int in = s.inRead >= 0 ? s.inRead : ::open("/dev/null", O_RDONLY);
    const int out = s.outWrite >= 0 ? s.outWrite
                                    : ::open(setup.standardOutputPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(s.errWrite, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
        ::_exit(kChildCouldNotStart);
    }
    for (int fd : {s.inRead, s.inWrite, s.outRead, s.outWrite, s.errRead, s.errWrite}) {
        if (fd > 2)
            ::close(fd);
    }
    // As a shell starts it, whatever this process does with SIGPIPE (it ignores it to feed
    // standard input).
    ::signal(SIGPIPE, SIG_DFL);
    if (setup.fileSizeLimit) {
        const rlimit limit{static_cast<rlim_t>(*setup.fileSizeLimit),
                           static_cast<rlim_t>(*setup.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(kChildCouldNotStart);
        ::signal(SIGXFSZ, SIG_IGN);
    }
    // No display of any kind: the program must not need one.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    if (setup.addressSpaceLimit) {
        const rlimit limit{*setup.addressSpaceLimit, *setup.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(kChildCouldNotStart);
    }
    for (const auto& [name, value] : setup.environment) {
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    const char* program = setup.program.empty() ? HEIGHTCONV_CLI_PATH : setup.program.c_str();
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(kChildCouldNotStart);
}

// Reads whatever is ready on `fd` into `text`; false once the stream has ended.
bool Drain(int fd, std::string& text) {
    std::array<char, 65536> buffer;
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;  // a pseudo-terminal reports EIO once the child has closed it
    text.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

}  // namespace

const std::vector<int>& Interruptions() {
    static const std::vector<int> kSignals{SIGTERM, SIGINT, SIGHUP};
    return kSignals;
}

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder,
              const CliRunSetup& setup) {
    CliRun run;
    Streams s;
    if (!OpenStreams(setup, s)) {
        run.err = "the test could not open the child's streams";
        return run;
    }
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeTheProgram(arguments, folder, setup, s);
    CloseIfOpen(s.inRead);
    CloseIfOpen(s.outWrite);
    CloseIfOpen(s.errWrite);

    std::thread feeder;
    if (setup.standardInput) {
        // A program that stops reading early must not end the test with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        feeder = std::thread([&s, &setup] {
            std::this_thread::sleep_for(setup.standardInputDelay);
            const std::string& bytes = *setup.standardInput;
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t n = ::write(s.inWrite, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;  // the program stopped reading
                done += static_cast<std::size_t>(n);
            }
            CloseIfOpen(s.inWrite);
        });
    }

    bool signalled = false;
    int status = 0;
    bool ended = false;
    while (!ended || s.outRead >= 0 || s.errRead >= 0) {
        std::array<pollfd, 2> watched{{{s.outRead, POLLIN, 0}, {s.errRead, POLLIN, 0}}};
        ::poll(watched.data(), watched.size(), kPollMilliseconds);
        if (s.outRead >= 0 && watched[0].revents != 0 && !Drain(s.outRead, run.out))
            CloseIfOpen(s.outRead);
        if (s.errRead >= 0 && watched[1].revents != 0 && !Drain(s.errRead, run.err))
            CloseIfOpen(s.errRead);
        rusage usage{};
        if (!ended && ::wait4(pid, &status, WNOHANG, &usage) == pid) {
            ended = true;
            run.peakResidentKilobytes = usage.ru_maxrss;
        }
        const auto elapsed = Clock::now() - start;
        if (!ended && !signalled && setup.signalAfter && elapsed >= *setup.signalAfter) {
            ::kill(pid, setup.signalNumber);
            signalled = true;
        }
        if (!ended && elapsed >= setup.deadline) {
            ::kill(pid, SIGKILL);
            run.timedOut = true;
        }
        // A pseudo-terminal may stay readable after the child has gone; what is left is read.
        if (ended && s.errRead >= 0 && setup.stderrOnTerminal && watched[1].revents == 0)
            CloseIfOpen(s.errRead);
    }
    if (feeder.joinable())
        feeder.join();
    CloseIfOpen(s.inWrite);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.endedBySignal = WTERMSIG(status);
    if (run.timedOut)
        run.err +=
            "\n<killed: still running after " + std::to_string(setup.deadline.count()) + " s>";
    return run;
}

}  // namespace heightconv::cli_testing
