#pragma once

#include <optional>
#include <string>

#include "blocks/block_folder.h"
#include "blocks/block_manifest.h"
#include "cli/command_line.h"

namespace heightconv::cli {

// A folder's manifest and where it was found, as failures and notes name it.
struct FolderManifest {
    std::string path;
    blocks::BlockManifest manifest;
};

// The manifest of a folder of blocks: --manifest PATH when given (it must be there), else
// FOLDER/heightconv-blocks.json when the folder holds one. A manifest that cannot be read, or
// that is not a valid one, fails, naming it.
std::optional<FolderManifest> FindFolderManifest(const CommandLine& line,
                                                 const std::string& folder);

// Refuses a block file beyond the blocks its manifest says the map has: the failure names the
// manifest and the block's file.
void RefuseBlocksBeyondManifest(const FolderManifest& found, const blocks::BlockFolder& blocks);

}  // namespace heightconv::cli
