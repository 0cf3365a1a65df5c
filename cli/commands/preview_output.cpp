#include "cli/commands/preview_output.h"

#include <unistd.h>

#include <memory>

#include "blocks/preview_picture.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "core/file_io.h"

namespace heightconv::cli {

void CheckPreviewOutput(const std::string& output) {
    if (output != kStandardStream && FileKindOf(output) != FileKind::Png)
        throw FileFailure(output, messages::UnusableOutputExtension(ExtensionOf(output), ".png"));
    RefuseOutputWithoutFolder(output);
}

void WritePreviewOutput(blocks::PreviewCanvas& canvas, bool grid, const std::string& output) {
    ForFile(output, [&] {
        const auto file =
            output == kStandardStream
                ? std::make_unique<OutputFile>(STDOUT_FILENO, output)
                : std::make_unique<OutputFile>(output, WriteMode::ReplaceWhenComplete);
        blocks::WritePreviewPicture(canvas, grid, *file);
        file->Close();
    });
}

}  // namespace heightconv::cli
