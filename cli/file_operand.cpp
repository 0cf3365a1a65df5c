#include "cli/file_operand.h"

#include <unistd.h>

#include <array>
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

// Copies standard input into `copy` up to the cap; throws FileFailure for "-".
void CopyStandardInput(ScratchFile& copy) {
    std::array<std::byte, kCopyChunk> chunk;
    std::int64_t total = 0;
    InputFile input(STDIN_FILENO, "");
    for (;;) {
        const std::size_t n = ForFile(kStandardStream, [&] { return input.ReadUpTo(chunk); });
        if (n == 0)
            return;
        total += static_cast<std::int64_t>(n);
        if (total > kMostStandardInputBytes)
            throw FileFailure(kStandardStream, messages::kStandardInputTooLarge);
        if (!copy.Append(std::span(chunk).first(n)))
            throw FileFailure(kStandardStream, messages::kOutOfMemory);
    }
}

}  // namespace

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.file == b.file;
}

InputOperand::InputOperand(std::string operand) : operand_(std::move(operand)), path_(operand_) {
    if (operand_ != kStandardStream)
        return;
    copy_ = ForFile(operand_, [] { return std::make_unique<ScratchFile>(); });
    path_ = copy_->Path();
    CopyStandardInput(*copy_);
}

InputOperand::~InputOperand() = default;

void WriteOutput(const std::string& operand, std::span<const std::byte> bytes,
                 std::size_t record_size) {
    ForFile(operand, [&] {
        if (operand == kStandardStream) {
            OutputFile file(STDOUT_FILENO, operand);
            file.Write(bytes, record_size);
            // Closed by hand within ForFile, so that a failure on closing is also reported under
            // the operand's name.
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
    for (const auto& name : PathOf(folder)) {
        part /= name;
        const FileStatus::Kind kind = StatusOf(PathText(part)).kind;
        if (kind == FileStatus::Kind::Missing || kind == FileStatus::Kind::Unknown)
            return "";
        if (kind != FileStatus::Kind::Folder)
            return PathText(part);
    }
    return "";
}

void RefuseOutputWithoutFolder(const std::string& output) {
    if (output == kStandardStream)
        return;
    const std::string folder = PathText(PathOf(output).parent_path());
    if (folder.empty())
        return;
    switch (StatusOf(folder).kind) {
        case FileStatus::Kind::Folder:
            return;
        case FileStatus::Kind::Missing:
            throw FileFailure(output, messages::OutputFolderMissing(folder));
        case FileStatus::Kind::RegularFile:
        case FileStatus::Kind::Other:
            throw FileFailure(output, messages::OutputFolderIsAFile(folder));
        case FileStatus::Kind::Unknown:
            // Anything else (no permission to look) is for writing the output to report.
            if (const std::string file = FileOnTheWay(folder); !file.empty())
                throw FileFailure(output, messages::OutputFolderIsAFile(file));
            return;
    }
}

void RefuseOutputOverInput(const InputOperand& input, const std::string& output) {
    if (input.IsStandardInput())
        return;
    const auto input_identity = IdentityOf(input.Path());
    if (!input_identity || !input_identity->regular)
        return;
    const auto output_identity =
        output == kStandardStream ? IdentityOfDescriptor(STDOUT_FILENO) : IdentityOf(output);
    if (output_identity == input_identity)
        throw FileFailure(output, messages::OutputIsInput(input.Name()));
}

}  // namespace heightconv::cli
