#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "core/temporary_file.h"
#include "core/win32_handles.h"

namespace heightconv {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One call reads or writes at most this much: a DWORD counts the bytes.
constexpr std::size_t kLargestTransfer = 1 << 30;

OVERLAPPED AtOffset(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

DWORD TransferSize(std::size_t size) {
    return static_cast<DWORD>(size < kLargestTransfer ? size : kLargestTransfer);
}

// Reads until `buffer` is full or the file ends; `offset` < 0 reads at the file position. The
// end of a pipe whose writer has gone is the end of the input, as on POSIX.
std::size_t ReadUntilFullOrEnd(HANDLE handle, std::span<std::byte> buffer, std::int64_t offset,
                               const std::string& path) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        DWORD got = 0;
        OVERLAPPED at = AtOffset(offset + static_cast<std::int64_t>(total));
        if (!::ReadFile(handle, buffer.data() + total, TransferSize(buffer.size() - total), &got,
                        offset < 0 ? nullptr : &at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
                break;
            throw FileError(static_cast<int>(error),
                            FileErrorMessage(static_cast<int>(error), true, path));
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

}  // namespace

std::string FileErrorMessage(int error_number, bool opening_for_read, const std::string& path) {
    switch (static_cast<DWORD>(error_number)) {
        case ERROR_FILE_NOT_FOUND:
            return opening_for_read && ParentFolderExists(path) ? messages::kFileNotFound
                                                                : messages::kInvalidFilename;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return messages::kInvalidFilename;
        case ERROR_TOO_MANY_OPEN_FILES:
            return messages::kTooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE:
            return messages::kFileAccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return messages::kDiskFull;
        default:
            return messages::IoError(error_number);
    }
}

std::string FileErrorMessage(const std::error_code& error, bool opening_for_read,
                             const std::string& path) {
    if (error.category() == std::system_category())
        return FileErrorMessage(error.value(), opening_for_read, path);
    // std::filesystem's errno values, with one that stands for a name Windows cannot take.
    return error.value() == EINVAL ? messages::kInvalidFilename
                                   : ErrnoFileMessage(error.value(), opening_for_read, path);
}

bool PathExists(const std::string& path) {
    return ::GetFileAttributesW(PathOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(PathOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    const HANDLE handle = ::CreateFileW(PathOf(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto identity = IdentityOfHandle(handle);
    ::CloseHandle(handle);
    return identity;
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return IdentityOfHandle(handle);
}

namespace {

// Windows says "path not found" both for a missing folder on the way and for a file there,
// which POSIX tells apart (ENOTDIR): a file among the folders makes the path one that cannot be
// looked at.
bool FileOnTheWay(const std::string& path) {
    std::filesystem::path part = PathOf(path).parent_path();
    for (; !part.empty() && part != part.root_path(); part = part.parent_path()) {
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    return false;
}

constexpr std::int64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr long kNanosecondsPerFileTimeUnit = 100;
// From 1601-01-01, where a FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kFileTimeOf1970 = 116'444'736'000'000'000;

void SetModified(const FILETIME& written, FileStatus& status) {
    const auto units =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                  written.dwLowDateTime) -
        kFileTimeOf1970;
    std::int64_t seconds = units / kFileTimeUnitsPerSecond;
    std::int64_t rest = units % kFileTimeUnitsPerSecond;
    if (rest < 0) {
        --seconds;
        rest += kFileTimeUnitsPerSecond;
    }
    const __time64_t time = seconds;
    std::tm parts{};
    if (::_gmtime64_s(&parts, &time) == 0)
        status.modifiedUtc = parts;
    status.modifiedNanoseconds = static_cast<long>(rest) * kNanosecondsPerFileTimeUnit;
}

}  // namespace

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
    const HANDLE handle =
        ::CreateFileW(PathOf(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const bool missing =
            error == ERROR_FILE_NOT_FOUND || (error == ERROR_PATH_NOT_FOUND && !FileOnTheWay(path));
        status.kind = missing ? FileStatus::Kind::Missing : FileStatus::Kind::Unknown;
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        status.kind = FileStatus::Kind::Other;
    } else if (::GetFileInformationByHandle(handle, &info)) {
        const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        status.kind = folder ? FileStatus::Kind::Folder : FileStatus::Kind::RegularFile;
        status.identity = {
            info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, !folder};
        status.size = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        SetModified(info.ftLastWriteTime, status);
    }
    ::CloseHandle(handle);
    return status;
}

OutputFile::OutputFile(const std::string& path, WriteMode mode) : path_(path) {
    destination_ = mode == WriteMode::ReplaceWhenComplete ? LookAtDestination(path) : Destination{};
    if (mode == WriteMode::ReplaceWhenComplete && !destination_.isDeviceOrPipe) {
        fd_ = CreateTemporaryFileBeside(destination_, temporaryPath_);
    } else {
        fd_ = FromHandle(::CreateFileW(PathOf(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (fd_ < 0) {
        const int error_number = static_cast<int>(::GetLastError());
        throw FileError(error_number, FileErrorMessage(error_number, false, path_));
    }
}

OutputFile::OutputFile(int descriptor, const std::string& name)
    : fd_(FromHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)))),
      ownsFd_(false),
      path_(name) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && ownsFd_)
        ::CloseHandle(ToHandle(fd_));
    if (!temporaryPath_.empty())
        RemoveTemporaryFile(temporaryPath_);
}

void OutputFile::Fail(int error_number) {
    if (ownsFd_ && fd_ >= 0)
        ::CloseHandle(ToHandle(fd_));
    fd_ = -1;
    if (!temporaryPath_.empty()) {
        RemoveTemporaryFile(temporaryPath_);
        temporaryPath_.clear();
    }
    // A descriptor kept by someone else is standard output, whose reader may have gone.
    if (!ownsFd_ && (error_number == ERROR_NO_DATA || error_number == ERROR_BROKEN_PIPE))
        throw FileError(error_number, messages::kCannotWriteStandardOutput);
    throw FileError(error_number, FileErrorMessage(error_number, false, path_));
}

void OutputFile::Write(std::span<const std::byte> bytes, std::size_t record_size) {
    while (!bytes.empty()) {
        DWORD put = 0;
        if (::WriteFile(ToHandle(fd_), bytes.data(), TransferSize(bytes.size()), &put, nullptr) &&
            put > 0) {
            written_ += put;
            bytes = bytes.subspan(put);
            continue;
        }
        const DWORD error =
            put == 0 && ::GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : ::GetLastError();
        // A record cut in half is no record: keep only whole ones, as a record-wise writer would.
        const auto whole = written_ - written_ % static_cast<long long>(record_size);
        if (whole != written_) {
            LARGE_INTEGER end{};
            end.QuadPart = whole;
            if (::SetFilePointerEx(ToHandle(fd_), end, nullptr, FILE_BEGIN))
                ::SetEndOfFile(ToHandle(fd_));
        }
        Fail(static_cast<int>(error));
    }
}

void OutputFile::WriteAt(std::span<const std::byte> bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        DWORD put = 0;
        OVERLAPPED at = AtOffset(offset);
        if (!::WriteFile(ToHandle(fd_), bytes.data(), TransferSize(bytes.size()), &put, &at))
            Fail(static_cast<int>(::GetLastError()));
        if (put == 0)
            Fail(ERROR_DISK_FULL);
        offset += put;
        bytes = bytes.subspan(put);
    }
}

void OutputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (!ownsFd_)
        return;
    if (!::CloseHandle(ToHandle(fd)))
        Fail(static_cast<int>(::GetLastError()));
    if (temporaryPath_.empty())
        return;
    if (const int error_number = MoveTemporaryFileOver(temporaryPath_, destination_))
        Fail(error_number);
    temporaryPath_.clear();
}

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = FromHandle(::CreateFileW(PathOf(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (fd_ < 0) {
        const int error_number = static_cast<int>(::GetLastError());
        throw FileError(error_number, FileErrorMessage(error_number, true, path_));
    }
    regular_ = ::GetFileType(ToHandle(fd_)) == FILE_TYPE_DISK;
    LARGE_INTEGER size{};
    if (regular_ && !::GetFileSizeEx(ToHandle(fd_), &size))
        Fail(static_cast<int>(::GetLastError()));
    size_ = size.QuadPart;
}

InputFile::InputFile(int descriptor, const std::string& name)
    : fd_(FromHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)))),
      ownsFd_(false),
      path_(name) {}

InputFile::~InputFile() {
    if (fd_ >= 0 && ownsFd_)
        ::CloseHandle(ToHandle(fd_));
}

void InputFile::Fail(int error_number) {
    if (ownsFd_)
        ::CloseHandle(ToHandle(fd_));
    fd_ = -1;
    throw FileError(error_number, FileErrorMessage(error_number, true, path_));
}

// A positioned read moves the file's own position on Windows, so a file keeps its own: a read
// at an offset then leaves the next plain read where it was, as on POSIX.
std::size_t InputFile::ReadUpTo(std::span<std::byte> buffer) {
    if (!regular_)
        return ReadUntilFullOrEnd(ToHandle(fd_), buffer, -1, path_);
    const std::size_t got = ReadUntilFullOrEnd(ToHandle(fd_), buffer, position_, path_);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t InputFile::ReadUpToAt(std::span<std::byte> buffer, std::int64_t offset) const {
    return ReadUntilFullOrEnd(ToHandle(fd_), buffer, offset, path_);
}

// Windows reads ahead by itself for a file read front to back.
void InputFile::ExpectSequentialReads() const {}

void InputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (ownsFd_ && !::CloseHandle(ToHandle(fd))) {
        const int error_number = static_cast<int>(::GetLastError());
        throw FileError(error_number, FileErrorMessage(error_number, true, path_));
    }
}

// In the temporary folder under a fresh name, removed by the system when the last handle to it
// closes, however the process ends; readers open it beside this handle.
ScratchFile::ScratchFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"hcv", 0, name) == 0) {
        const int error_number = static_cast<int>(::GetLastError());
        throw FileError(error_number, FileErrorMessage(error_number, false, ""));
    }
    fd_ = FromHandle(::CreateFileW(name, GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (fd_ < 0) {
        const int error_number = static_cast<int>(::GetLastError());
        ::DeleteFileW(name);
        throw FileError(error_number, FileErrorMessage(error_number, false, ""));
    }
    path_ = Utf8Of(name);
}

ScratchFile::~ScratchFile() {
    ::CloseHandle(ToHandle(fd_));
}

bool ScratchFile::Append(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        if (!::WriteFile(ToHandle(fd_), bytes.data(), TransferSize(bytes.size()), &put, nullptr) ||
            put == 0)
            return false;
        bytes = bytes.subspan(put);
    }
    return true;
}

}  // namespace heightconv
