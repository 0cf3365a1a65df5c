#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/temporary_file.h"

namespace heightconv {

// Paths are UTF-8 text inside the program; the system sees them in its own form (wide on
// Windows) only here and in std::filesystem, which these two convert for.
std::filesystem::path PathOf(const std::string& path);
std::string PathText(const std::filesystem::path& path);

// A path made absolute against the current folder as the system reads it, with '/' between its
// names: its root ("/"; on Windows "C:/", or "//" of a network path) and what follows. On
// Windows '\' is read as '/' too and a path from the root is on the current drive. When the
// current folder cannot be known, a relative path stays as it is, with no root.
struct RootedPath {
    std::string root;
    std::string rest;
    // Whether a name of ".." right at the root stays in the path's name (as POSIX's names keep
    // it), or is the root itself (a drive's on Windows).
    bool keepsUpAtRoot = true;
};
RootedPath AbsolutePath(const std::string& path);

// Whether the folder that `path` names a file in is there (a path without one is in the current
// folder): what tells a missing file from a missing folder.
bool ParentFolderExists(const std::string& path);

// The user-facing text for a system error number (errno; on Windows GetLastError's code), as
// the file commands report it. `opening_for_read` tells a missing file (kFileNotFound) from a
// missing folder.
std::string FileErrorMessage(int error_number, bool opening_for_read, const std::string& path);
// The same for an errno value, which the C library and std::filesystem report on either system;
// each system's FileErrorMessage adds the numbers only it has.
std::string ErrnoFileMessage(int error_number, bool opening_for_read, const std::string& path);
// The same for an error of std::filesystem, which may come in either category.
std::string FileErrorMessage(const std::error_code& error, bool opening_for_read,
                             const std::string& path);

// The program's arguments, after its name, as UTF-8 (on Windows read from the wide command
// line, so that any file name arrives).
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Standard input, output and error carry bytes, unchanged (Windows would otherwise turn line
// ends).
void UseBinaryStandardStreams();
// Points standard output and standard error at the null device; false when there is none.
bool SilenceStandardStreams();
// A reader of standard output that has gone makes the next write fail, to be reported, instead
// of ending the process (POSIX's SIGPIPE; Windows fails the write by itself).
void FailWritesWhoseReaderHasGone();

// Anything at all at `path`, a link not followed.
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// What tells one file from another, whatever the names it is reached by.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool regular = false;
    bool operator==(const FileIdentity&) const = default;
};
// Of the file at `path` (links followed), or of an open descriptor; nothing when it cannot be
// looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);

// What one look at a path finds, links followed.
struct FileStatus {
    enum class Kind {
        Missing,  // nothing there, and nothing but folders on the way to it
        Folder,
        RegularFile,  // a file that holds bytes on a disk
        Other,        // a device, a FIFO, a socket
        Unknown,      // cannot be looked at: no permission, a file on the way
    };
    Kind kind = Kind::Unknown;
    FileIdentity identity;
    std::int64_t size = 0;
    // When it was last written, in UTC; nothing beyond what the system's calendar holds.
    std::optional<std::tm> modifiedUtc;
    long modifiedNanoseconds = 0;
};
FileStatus StatusOf(const std::string& path);

// How a written file reaches its path.
enum class WriteMode {
    // Creates or empties the file and writes into it, as the window saves.
    InPlace,
    // Writes a new file beside it under a temporary name and renames that over the path only on
    // Close(), so a failed or interrupted write leaves the old file untouched. A device or pipe
    // is written in place.
    ReplaceWhenComplete,
};

// A file created (or emptied) for writing. Every failure throws Error with the mapped message;
// the file is closed on every path, and a temporary file is removed unless Close() completed.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path, WriteMode mode = WriteMode::InPlace);
    // Writes into a descriptor that someone else opened and keeps (standard output); `name` is
    // what failures are reported for.
    OutputFile(int descriptor, const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all bytes. If the system stores only part of them, the file is cut back to the
    // last whole record of `record_size` bytes before the failure is reported.
    void Write(std::span<const std::byte> bytes, std::size_t record_size);
    // Writes all bytes at `offset` without moving the file position, so that a file can be
    // filled out of order (writing past the end leaves a hole until its bytes come). A failure
    // removes a temporary file, as Write's does.
    void WriteAt(std::span<const std::byte> bytes, std::int64_t offset);
    void Close();

  private:
    [[noreturn]] void Fail(int error_number);
    int fd_ = -1;
    bool ownsFd_ = true;
    std::string path_;
    std::string temporaryPath_;  // empty when writing in place
    Destination destination_;    // what the temporary file replaces
    long long written_ = 0;
};

// An existing file opened for reading only; a folder is refused. Failures throw FileError.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    // Reads from a descriptor that someone else opened and keeps (standard input); `name` is
    // what failures are reported for.
    InputFile(int descriptor, const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // What the file was when it was opened: a regular file (not a FIFO or a device), and its size.
    bool IsRegular() const { return regular_; }
    std::int64_t Size() const { return size_; }

    // Reads up to `buffer.size()` bytes, fewer only at the end of the file.
    std::size_t ReadUpTo(std::span<std::byte> buffer);
    // Reads up to `buffer.size()` bytes from `offset` on, without moving the file position. Safe
    // to call from several threads at once; a failure leaves the file open.
    std::size_t ReadUpToAt(std::span<std::byte> buffer, std::int64_t offset) const;
    // Tells the system that the file will be read front to back, so that it reads ahead further.
    void ExpectSequentialReads() const;
    void Close();

  private:
    [[noreturn]] void Fail(int error_number);
    int fd_ = -1;
    bool ownsFd_ = true;
    std::string path_;
    bool regular_ = false;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;  // where the next read starts, where the system does not keep it
};

// A file that this process alone uses, gone with this object (in memory, or on Windows in the
// temporary folder), which readers open by Path(): the copy of standard input. Failures throw
// FileError.
class ScratchFile {
  public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Appends all bytes; false when the system takes no more.
    bool Append(std::span<const std::byte> bytes);
    const std::string& Path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace heightconv
