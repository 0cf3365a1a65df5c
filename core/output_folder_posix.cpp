#include "core/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "core/temporary_file.h"

namespace heightconv {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // before the umask, as for any new folder

// A descriptor closed when it goes, unless it is the folder's own.
class FolderDescriptor {
  public:
    FolderDescriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~FolderDescriptor() {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int Get() const { return fd_; }
    void Replace(int fd) {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
        owned_ = true;
    }

  private:
    int fd_;
    bool owned_;
};

[[noreturn]] void Fail(int error_number, const std::string& path) {
    throw FileError(error_number, FileErrorMessage(error_number, false, path));
}

// Whether `name` in `folder_fd` is a symbolic link.
bool IsLink(int folder_fd, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

// Opens (making it when missing) the folder `name` inside `folder_fd`, never through a link.
int OpenSubfolder(int folder_fd, const std::string& name, const std::string& path) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder_fd, name.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(folder_fd, name.c_str(), kNewFolderMode) != 0 && errno != EEXIST)
            Fail(errno, path);
        fd = ::openat(folder_fd, name.c_str(), flags);
    }
    if (fd >= 0)
        return fd;
    const int error_number = errno;
    if (error_number == ELOOP || (error_number == ENOTDIR && IsLink(folder_fd, name)))
        throw FileError(error_number, messages::kFolderIsALink);
    Fail(error_number, path);
}

// Reads all of `head` from the start of the file, false when it holds fewer bytes.
bool ReadHead(int fd, std::span<std::byte> head) {
    std::size_t done = 0;
    while (done < head.size()) {
        const ssize_t n =
            ::pread(fd, head.data() + done, head.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        Fail(errno, path);
    RemoveDeadTemporariesIn(fd_);
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFolder::WriteFile(const std::string& relative_path,
                             std::span<const std::byte> bytes) const {
    const std::string path = path_ + "/" + relative_path;
    FolderDescriptor folder(fd_, false);
    std::string folder_path = path_;
    std::size_t start = 0;
    for (std::size_t slash = relative_path.find('/'); slash != std::string::npos;
         slash = relative_path.find('/', start)) {
        const std::string part = relative_path.substr(start, slash - start);
        folder.Replace(OpenSubfolder(folder.Get(), part, path));
        folder_path += "/" + part;
        start = slash + 1;
    }
    const std::string name = relative_path.substr(start);
    // A regular file there keeps its mode; anything else is replaced as a new file would be.
    std::optional<mode_t> mode;
    struct stat info {};
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
        mode = info.st_mode & 07777;
    std::string temporary_name;
    const int fd = CreateTemporaryFileIn(folder.Get(), folder_path, mode, temporary_name);
    if (fd < 0)
        Fail(errno, path);
    // The whole file or none: a failure removes the temporary file, whatever it holds.
    const bool written = WriteAll(fd, bytes);
    const int write_error = errno;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    const int close_error = errno;
    if (!written || !closed) {
        RemoveTemporaryFileIn(folder.Get(), folder_path, temporary_name);
        Fail(!written ? write_error : close_error, path);
    }
    if (const int error_number =
            MoveTemporaryFileIn(folder.Get(), folder_path, temporary_name, name))
        Fail(error_number, path);
}

OutputFolder::Entry OutputFolder::Look(const std::string& relative_path, std::int64_t size,
                                       std::span<std::byte> head) const {
    FolderDescriptor folder(fd_, false);
    std::size_t start = 0;
    for (std::size_t slash = relative_path.find('/'); slash != std::string::npos;
         slash = relative_path.find('/', start)) {
        const std::string part = relative_path.substr(start, slash - start);
        const int fd =
            ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? Entry::Missing : Entry::Other;
        folder.Replace(fd);
        start = slash + 1;
    }
    const std::string name = relative_path.substr(start);
    // Not waiting for a writer, should it be a FIFO.
    const int fd =
        ::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    struct stat info {};
    const bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size &&
                       ReadHead(fd, head);
    ::close(fd);
    return whole ? Entry::FileOfSize : Entry::Other;
}

}  // namespace heightconv
