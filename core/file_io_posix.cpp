#include "core/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "core/error.h"
#include "core/messages.h"
#include "core/temporary_file.h"

namespace heightconv {
namespace {

// Opened non-blocking so that a FIFO without a peer cannot hang the window, then made blocking
// again for ordinary reads and writes.
int OpenFile(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

// Calls `read_some(out, count, done)` until `buffer` is full or the file ends, and returns how
// many bytes arrived. A failure throws FileError and leaves the descriptor to its owner, which
// may still be reading from another thread.
template <class ReadSome>
std::size_t ReadUntilFullOrEnd(std::span<std::byte> buffer, const std::string& path,
                               ReadSome read_some) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t n = read_some(buffer.data() + total, buffer.size() - total, total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error_number = errno;
            throw FileError(error_number, FileErrorMessage(error_number, true, path));
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

}  // namespace

RootedPath AbsolutePath(const std::string& path) {
    std::string full = path;
    if (path.empty() || path.front() != '/') {
        std::error_code unknown;
        const std::string current = std::filesystem::current_path(unknown).string();
        if (!unknown)
            full = current + "/" + path;
    }
    if (!full.empty() && full.front() == '/')
        return {"/", full.substr(1)};
    return {"", full};
}

std::string FileErrorMessage(int error_number, bool opening_for_read, const std::string& path) {
    switch (error_number) {
        case ETXTBSY:
            return messages::kFileAccessDenied;
        case EDQUOT:
            return messages::kDiskFull;
        default:
            return ErrnoFileMessage(error_number, opening_for_read, path);
    }
}

std::string FileErrorMessage(const std::error_code& error, bool opening_for_read,
                             const std::string& path) {
    // Both categories are errno's here.
    return FileErrorMessage(error.value(), opening_for_read, path);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

void UseBinaryStandardStreams() {}

bool SilenceStandardStreams() {
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device < 0)
        return false;
    ::dup2(null_device, STDOUT_FILENO);
    ::dup2(null_device, STDERR_FILENO);
    if (null_device != STDOUT_FILENO && null_device != STDERR_FILENO)
        ::close(null_device);
    return true;
}

void FailWritesWhoseReaderHasGone() {
    // Writes then fail with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

FileIdentity IdentityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            S_ISREG(info.st_mode)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityFrom(info);
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return IdentityFrom(info);
}

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        status.kind = errno == ENOENT ? FileStatus::Kind::Missing : FileStatus::Kind::Unknown;
        return status;
    }
    status.kind = S_ISREG(info.st_mode)   ? FileStatus::Kind::RegularFile
                  : S_ISDIR(info.st_mode) ? FileStatus::Kind::Folder
                                          : FileStatus::Kind::Other;
    status.identity = IdentityFrom(info);
    status.size = static_cast<std::int64_t>(info.st_size);
    std::tm parts{};
    if (::gmtime_r(&info.st_mtim.tv_sec, &parts) != nullptr)
        status.modifiedUtc = parts;
    status.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return status;
}

OutputFile::OutputFile(const std::string& path, WriteMode mode) : path_(path) {
    destination_ = mode == WriteMode::ReplaceWhenComplete ? LookAtDestination(path) : Destination{};
    if (mode == WriteMode::ReplaceWhenComplete && !destination_.isDeviceOrPipe) {
        fd_ = CreateTemporaryFileBeside(destination_, temporaryPath_);
    } else {
        fd_ = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    }
    if (fd_ < 0) {
        const int error_number = errno;
        throw FileError(error_number, FileErrorMessage(error_number, false, path_));
    }
}

OutputFile::OutputFile(int descriptor, const std::string& name)
    : fd_(descriptor), ownsFd_(false), path_(name) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
    if (!temporaryPath_.empty())
        RemoveTemporaryFile(temporaryPath_);
}

void OutputFile::Fail(int error_number) {
    if (ownsFd_)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty()) {
        RemoveTemporaryFile(temporaryPath_);
        temporaryPath_.clear();
    }
    // A descriptor kept by someone else is standard output, whose reader may have gone.
    if (!ownsFd_ && error_number == EPIPE)
        throw FileError(error_number, messages::kCannotWriteStandardOutput);
    throw FileError(error_number, FileErrorMessage(error_number, false, path_));
}

void OutputFile::Write(std::span<const std::byte> bytes, std::size_t record_size) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            written_ += n;
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        const int error_number = n < 0 ? errno : ENOSPC;
        // A record cut in half is no record: keep only whole ones, as a record-wise writer would.
        const auto whole = written_ - written_ % static_cast<long long>(record_size);
        if (whole != written_ && ::ftruncate(fd_, whole) != 0) {
            // The failure being reported already explains the state of the file.
        }
        Fail(error_number);
    }
}

void OutputFile::WriteAt(std::span<const std::byte> bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : ENOSPC);
        offset += n;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

void OutputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (!ownsFd_)
        return;
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
    if (temporaryPath_.empty())
        return;
    if (const int error_number = MoveTemporaryFileOver(temporaryPath_, destination_))
        Fail(error_number);
    temporaryPath_.clear();
}

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = OpenFile(path, O_RDONLY);
    if (fd_ < 0) {
        const int error_number = errno;
        throw FileError(error_number, FileErrorMessage(error_number, true, path_));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        Fail(errno);
    if (S_ISDIR(info.st_mode))
        Fail(EISDIR);
    regular_ = S_ISREG(info.st_mode);
    size_ = info.st_size;
}

InputFile::InputFile(int descriptor, const std::string& name)
    : fd_(descriptor), ownsFd_(false), path_(name) {}

InputFile::~InputFile() {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

void InputFile::Fail(int error_number) {
    if (ownsFd_)
        ::close(fd_);
    fd_ = -1;
    throw FileError(error_number, FileErrorMessage(error_number, true, path_));
}

std::size_t InputFile::ReadUpTo(std::span<std::byte> buffer) {
    return ReadUntilFullOrEnd(
        buffer, path_,
        [this](std::byte* out, std::size_t count, std::size_t) { return ::read(fd_, out, count); });
}

std::size_t InputFile::ReadUpToAt(std::span<std::byte> buffer, std::int64_t offset) const {
    return ReadUntilFullOrEnd(
        buffer, path_, [this, offset](std::byte* out, std::size_t count, std::size_t done) {
            return ::pread(fd_, out, count,
                           static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        });
}

void InputFile::ExpectSequentialReads() const {
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void InputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (!ownsFd_)
        return;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error_number = errno;
        throw FileError(error_number, FileErrorMessage(error_number, true, path_));
    }
}

ScratchFile::ScratchFile() {
    fd_ = ::memfd_create("heightconv-standard-input", MFD_CLOEXEC);
    if (fd_ < 0) {
        const int error_number = errno;
        throw FileError(error_number, FileErrorMessage(error_number, false, ""));
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

ScratchFile::~ScratchFile() {
    ::close(fd_);
}

bool ScratchFile::Append(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace heightconv
