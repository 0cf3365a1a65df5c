#include "cli/commands/folder_manifest.h"

#include "cli/cli_messages.h"
#include "cli/file_operand.h"
#include "core/file_io.h"

namespace heightconv::cli {

std::optional<FolderManifest> FindFolderManifest(const CommandLine& line,
                                                 const std::string& folder) {
    std::string path;
    if (line.Has(kManifestOption)) {
        path = line.Option(kManifestOption, "");
    } else {
        std::string base = folder;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        path = base + "/" + blocks::kManifestName;
        if (!PathExists(path))
            return std::nullopt;
    }
    return FolderManifest{path, ForFile(path, [&] { return blocks::ReadManifest(path); })};
}

void RefuseBlocksBeyondManifest(const FolderManifest& found, const blocks::BlockFolder& blocks) {
    const blocks::BlockManifest& manifest = found.manifest;
    for (const blocks::BlockFile& file : blocks.Files()) {
        if (file.bx >= manifest.columns || file.by >= manifest.rows) {
            throw FileFailure(found.path,
                              messages::BlockBeyondManifest(manifest.columns, manifest.rows,
                                                            file.path, file.bx, file.by));
        }
    }
}

}  // namespace heightconv::cli
