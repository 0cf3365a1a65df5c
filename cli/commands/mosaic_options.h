#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands/folder_manifest.h"
#include "cli/commands/mosaic_output.h"
#include "core/map_cells.h"

namespace heightconv::cli {

struct MosaicOptions {
    std::string names;                        // the name pattern's text
    CellValues values = CellValues::Samples;  // --rule raw, or levels of --rule picture
    MapKind kind = MapKind::Other;
    std::int32_t rawBase = 0;
    std::int32_t modifier = 0;
    CellOrder order = CellOrder::Rows;
    std::optional<std::pair<int, int>> size;
    std::optional<std::uint16_t> fill;
    int jobs = 1;
    bool quiet = false;
    std::optional<MosaicHeights> heights;                              // --unscale
    std::vector<std::pair<std::string, std::string>> creationOptions;  // --co
};

// Every option checked before any block is read; a setting not given comes from the manifest,
// when there is one.
MosaicOptions ReadMosaicOptions(const CommandLine& line, const std::string& output,
                                const FolderManifest* found);

// How OUTPUT is written, by the options and the manifest's georeference.
MosaicOutput OutputOf(const std::string& output, const MosaicOptions& options,
                      const FolderManifest* found);

}  // namespace heightconv::cli
