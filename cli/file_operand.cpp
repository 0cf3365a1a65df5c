#include "cli/file_operand.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "core/console_text.h"
#include "core/file_io.h"
#include "picture/bitmap/picture_limits.h"

namespace heightconv::cli {
namespace {

// The largest input any reader takes whole: a bitmap of the greatest size.
constexpr std::int64_t kMostStandardInputBytes = kMaxPictureFileBytes;
constexpr std::size_t kCopyChunk = 1 << 16;

bool WriteAll(int fd, const std::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies standard input into `copy` up to the cap; throws FileFailure for "-".
void CopyStandardInput(int copy) {
    std::array<std::byte, kCopyChunk> chunk;
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error_number = errno;
            throw FileFailure(kStandardStream, FileErrorMessage(error_number, true, ""));
        }
        if (n == 0)
            return;
        total += n;
        if (total > kMostStandardInputBytes)
            throw FileFailure(kStandardStream, messages::kStandardInputTooLarge);
        if (!WriteAll(copy, chunk.data(), static_cast<std::size_t>(n)))
            throw FileFailure(kStandardStream, messages::kOutOfMemory);
    }
}

}  // namespace

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

InputOperand::InputOperand(std::string operand) : operand_(std::move(operand)), path_(operand_) {
    if (operand_ != kStandardStream)
        return;
    copy_ = ::memfd_create("heightconv-standard-input", MFD_CLOEXEC);
    if (copy_ < 0) {
        const int error_number = errno;
        throw FileFailure(operand_, FileErrorMessage(error_number, false, ""));
    }
    path_ = "/proc/self/fd/" + std::to_string(copy_);
    try {
        CopyStandardInput(copy_);
    } catch (...) {
        ::close(copy_);
        throw;
    }
}

InputOperand::~InputOperand() {
    if (copy_ >= 0)
        ::close(copy_);
}

void WriteOutput(const std::string& operand, std::span<const std::byte> bytes,
                 std::size_t record_size) {
    ForFile(operand, [&] {
        if (operand == kStandardStream) {
            OutputFile file(STDOUT_FILENO, operand);
            file.Write(bytes, record_size);
            file.Close();
            return;
        }
        OutputFile file(operand, WriteMode::ReplaceWhenComplete);
        file.Write(bytes, record_size);
        file.Close();
    });
}

void WriteNote(std::ostream& messages, const std::string& file, const std::string& text) {
    messages << kProgramName << ": " << PlainText((file.empty() ? "" : file + ": ") + text) << "\n"
             << std::flush;
}

std::string FileOnTheWay(const std::string& folder) {
    std::filesystem::path part;
    for (const auto& name : std::filesystem::path(folder)) {
        part /= name;
        struct stat info {};
        if (::stat(part.c_str(), &info) != 0)
            return "";
        if (!S_ISDIR(info.st_mode))
            return part.string();
    }
    return "";
}

void RefuseOutputWithoutFolder(const std::string& output) {
    if (output == kStandardStream)
        return;
    const std::string folder = std::filesystem::path(output).parent_path().string();
    if (folder.empty())
        return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw FileFailure(output, messages::OutputFolderIsAFile(folder));
        return;
    }
    if (errno == ENOENT)
        throw FileFailure(output, messages::OutputFolderMissing(folder));
    // Anything else (no permission to look) is for writing the output to report.
    if (const std::string file = FileOnTheWay(folder); !file.empty())
        throw FileFailure(output, messages::OutputFolderIsAFile(file));
}

void RefuseOutputOverInput(const InputOperand& input, const std::string& output) {
    if (input.IsStandardInput())
        return;
    struct stat input_info {};
    struct stat output_info {};
    if (::stat(input.Path().c_str(), &input_info) != 0 || !S_ISREG(input_info.st_mode))
        return;
    const bool exists = output == kStandardStream ? ::fstat(STDOUT_FILENO, &output_info) == 0
                                                  : ::stat(output.c_str(), &output_info) == 0;
    if (exists && SameFile(input_info, output_info))
        throw FileFailure(output, messages::OutputIsInput(input.Name()));
}

}  // namespace heightconv::cli
