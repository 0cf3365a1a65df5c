#include "core/output_folder.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "core/temporary_file.h"
#include "core/win32_handles.h"

// Windows opens files by path, not inside a folder's handle: the folders on a file's way are
// held open, without sharing their deletion, from the look that finds each a real folder until
// the file has its name, so that none of them can be removed, renamed or replaced by a link
// meanwhile. A reparse point (a symbolic link, a junction) is opened itself
// (FILE_FLAG_OPEN_REPARSE_POINT), never followed.
namespace heightconv {
namespace {

// Sharing reading and writing, for the threads that write into the same folders, but not
// deletion or renaming.
constexpr DWORD kShareButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kFolderAccess = FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY;

[[noreturn]] void Fail(DWORD error, const std::string& path) {
    const int error_number = static_cast<int>(error);
    throw FileError(error_number, FileErrorMessage(error_number, false, path));
}

// The folders of one file's way, closed when it goes.
class HeldFolders {
  public:
    HeldFolders() = default;
    ~HeldFolders() {
        for (const HANDLE folder : folders_)
            ::CloseHandle(folder);
    }
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;
    void Hold(HANDLE folder) { folders_.push_back(folder); }

  private:
    std::vector<HANDLE> folders_;
};

enum class Opened { Folder, Missing, Link, NotAFolder, Failed };

// Opens the entry at `path` as a folder without following it; `folder` is set for a real one.
Opened OpenFolderEntry(const std::string& path, HANDLE& folder) {
    folder =
        ::CreateFileW(PathOf(path).c_str(), kFolderAccess, kShareButDelete, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::Missing
                                                                              : Opened::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool looked = ::GetFileInformationByHandle(folder, &info);
    const DWORD error = ::GetLastError();
    Opened opened = Opened::Folder;
    if (!looked)
        opened = Opened::Failed;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        opened = Opened::Link;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        opened = Opened::NotAFolder;
    if (opened != Opened::Folder) {
        ::CloseHandle(folder);
        folder = INVALID_HANDLE_VALUE;
        ::SetLastError(looked ? ERROR_DIRECTORY : error);
    }
    return opened;
}

// Opens (making it when missing) the folder at `folder_path`, never through a link, and holds it.
HANDLE HoldSubfolder(const std::string& folder_path, const std::string& path, HeldFolders& held) {
    HANDLE folder = INVALID_HANDLE_VALUE;
    Opened opened = OpenFolderEntry(folder_path, folder);
    if (opened == Opened::Missing) {
        if (!::CreateDirectoryW(PathOf(folder_path).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            Fail(::GetLastError(), path);
        opened = OpenFolderEntry(folder_path, folder);
    }
    if (opened == Opened::Folder) {
        held.Hold(folder);
        return folder;
    }
    if (opened == Opened::Link)
        throw FileError(ERROR_CANT_ACCESS_FILE, messages::kFolderIsALink);
    Fail(::GetLastError(), path);
}

// Where the folder held open as `fd` is, as the system names it: a link in the user's name for
// it that is changed later changes nothing.
std::string PlaceOf(int fd, const std::string& path) {
    const std::string place = FinalPathOfHandle(ToHandle(fd));
    return place.empty() ? path : place;
}

// Reads all of `head` from the start of the file, false when it holds fewer bytes.
bool ReadHead(HANDLE file, std::span<std::byte> head) {
    std::size_t done = 0;
    while (done < head.size()) {
        DWORD got = 0;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done);
        if (!::ReadFile(file, head.data() + done, static_cast<DWORD>(head.size() - done), &got,
                        &at) ||
            got == 0)
            return false;
        done += got;
    }
    return true;
}

bool WriteAll(HANDLE file, std::span<const std::byte> bytes) {
    constexpr std::size_t kLargestWrite = 1 << 30;
    while (!bytes.empty()) {
        DWORD put = 0;
        const auto size =
            static_cast<DWORD>(bytes.size() < kLargestWrite ? bytes.size() : kLargestWrite);
        if (!::WriteFile(file, bytes.data(), size, &put, nullptr))
            return false;
        if (put == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes = bytes.subspan(put);
    }
    return true;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) : path_(path) {
    // The user's own name for the folder: a link there is followed, as for any name given.
    const HANDLE folder =
        ::CreateFileW(PathOf(path).c_str(), kFolderAccess, kShareButDelete, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        Fail(::GetLastError(), path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(folder);
        Fail(ERROR_DIRECTORY, path);
    }
    fd_ = FromHandle(folder);
    RemoveDeadTemporariesIn(fd_);
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0)
        ::CloseHandle(ToHandle(fd_));
}

void OutputFolder::WriteFile(const std::string& relative_path,
                             std::span<const std::byte> bytes) const {
    const std::string path = path_ + "/" + relative_path;
    HeldFolders held;
    int folder_fd = fd_;
    std::string folder_path = PlaceOf(fd_, path_);
    std::size_t start = 0;
    for (std::size_t slash = relative_path.find('/'); slash != std::string::npos;
         slash = relative_path.find('/', start)) {
        folder_path += "/" + relative_path.substr(start, slash - start);
        folder_fd = FromHandle(HoldSubfolder(folder_path, path, held));
        start = slash + 1;
    }
    const std::string name = relative_path.substr(start);
    std::string temporary_name;
    const int fd = CreateTemporaryFileIn(folder_fd, folder_path, std::nullopt, temporary_name);
    if (fd < 0)
        Fail(::GetLastError(), path);
    // The whole file or none: a failure removes the temporary file, whatever it holds.
    const bool written = WriteAll(ToHandle(fd), bytes);
    const DWORD write_error = ::GetLastError();
    const bool closed = ::CloseHandle(ToHandle(fd));
    const DWORD close_error = ::GetLastError();
    if (!written || !closed) {
        RemoveTemporaryFileIn(folder_fd, folder_path, temporary_name);
        Fail(!written ? write_error : close_error, path);
    }
    if (const int error_number = MoveTemporaryFileIn(folder_fd, folder_path, temporary_name, name))
        Fail(static_cast<DWORD>(error_number), path);
}

OutputFolder::Entry OutputFolder::Look(const std::string& relative_path, std::int64_t size,
                                       std::span<std::byte> head) const {
    HeldFolders held;
    std::string folder_path = PlaceOf(fd_, path_);
    std::size_t start = 0;
    for (std::size_t slash = relative_path.find('/'); slash != std::string::npos;
         slash = relative_path.find('/', start)) {
        folder_path += "/" + relative_path.substr(start, slash - start);
        HANDLE folder = INVALID_HANDLE_VALUE;
        const Opened opened = OpenFolderEntry(folder_path, folder);
        if (opened != Opened::Folder)
            return opened == Opened::Missing ? Entry::Missing : Entry::Other;
        held.Hold(folder);
        start = slash + 1;
    }
    const HANDLE file =
        ::CreateFileW(PathOf(folder_path + "/" + relative_path.substr(start)).c_str(), GENERIC_READ,
                      kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::Missing
                                                                              : Entry::Other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool whole =
        ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        ((static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == size &&
        ReadHead(file, head);
    ::CloseHandle(file);
    return whole ? Entry::FileOfSize : Entry::Other;
}

}  // namespace heightconv
