#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "cli/option_advice.h"
#include "core/error.h"
#include "core/file_io.h"

namespace heightconv::cli {

// A failure that belongs to one file: reported as "heightconv-cli: FILE: MESSAGE", FILE as the
// user wrote it ("-" for standard input or output), MESSAGE in the window's words.
class FileFailure : public Error {
  public:
    FileFailure(std::string file, const std::string& message)
        : Error(message), file_(std::move(file)) {}
    const std::string& File() const { return file_; }

  private:
    std::string file_;
};

// Runs `action`, turning an Error from it into a FileFailure of `file`, in the command line's
// words (option_advice.h), unless it already names one.
template <class Action>
decltype(auto) ForFile(const std::string& file, Action&& action) {
    try {
        return action();
    } catch (const FileFailure&) {
        throw;
    } catch (const Error& error) {
        throw FileFailure(file, WithOptionAdvice(error));
    }
}

// An input operand: a file, or "-" for standard input, which is first copied into a memory
// file (at most the largest input any reader takes) so that every reader can open it by path.
class InputOperand {
  public:
    explicit InputOperand(std::string operand);
    ~InputOperand();
    InputOperand(const InputOperand&) = delete;
    InputOperand& operator=(const InputOperand&) = delete;

    bool IsStandardInput() const { return copy_ != nullptr; }
    // The name failures are reported for: the operand as given.
    const std::string& Name() const { return operand_; }
    // Where the readers open it.
    const std::string& Path() const { return path_; }

  private:
    std::string operand_;
    std::string path_;
    std::unique_ptr<ScratchFile> copy_;
};

// Writes `bytes` to the output operand: to standard output for "-", or else beside the path
// and renamed over it when whole. A failure is a FileFailure of the operand.
void WriteOutput(const std::string& operand, std::span<const std::byte> bytes,
                 std::size_t record_size);

// "heightconv-cli: FILE: TEXT" on its own line, or "heightconv-cli: TEXT" when `file` is empty:
// a note that is not a failure.
void WriteNote(std::ostream& messages, const std::string& file, const std::string& text);

// Refuses, before anything is read, an output whose folder is missing or has a file on its way,
// naming the folder or the file, which the system's error would not.
void RefuseOutputWithoutFolder(const std::string& output);

// The part of `folder`'s path that is a file, when one is: "" when every part is a folder or
// missing, or cannot be looked at.
std::string FileOnTheWay(const std::string& folder);

// Whether two looks at files saw one file: the same inode on the same device (inode numbers
// repeat from one file system to the next; on Windows the file index on the same volume).
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Refuses, before anything is written, an output that is the input itself, also through a
// link or a second name (the same device and inode); standard output counts when it is that
// file.
void RefuseOutputOverInput(const InputOperand& input, const std::string& output);

}  // namespace heightconv::cli
