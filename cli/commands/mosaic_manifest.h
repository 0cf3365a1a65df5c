#pragma once

#include <optional>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "cli/commands/folder_manifest.h"
#include "cli/commands/mosaic_output.h"
#include "cli/option_values.h"

namespace heightconv::cli {

// The options of mosaic that a manifest gives when the command line does not, as the command
// line would give them; without a manifest, mosaic's own defaults.
struct MosaicDefaults {
    std::string names;
    std::string rule;
    std::string rawBase;
    std::string modifier;
    std::optional<CellOrder> layout;          // of a raw map
    std::optional<std::pair<int, int>> size;  // the part of the map the blocks hold
};
MosaicDefaults MosaicDefaultsOf(const blocks::BlockManifest* manifest_or_none);

// Whether OUTPUT is heights (--unscale): when asked for, or by default for a GeoTIFF of the raw
// rule whose manifest holds a scale, unless --no-unscale. A UsageError for --unscale without such
// a manifest, rule or OUTPUT.
bool ReadUnscale(const CommandLine& line, const FolderManifest* found, CellValues values,
                 MapKind kind);

// The way back to the source's units from the manifest's scale: its nodata cells (unless its
// voids were filled) and, with --fill, the cells of missing blocks become its nodata value, or
// NaN when it declared none. The manifest must hold a scale.
MosaicHeights HeightsOf(const blocks::BlockManifest& manifest, bool fills);

// The settings that came from the manifest and made a difference (those that mosaic would not
// have taken without it), as the note that names the manifest says them; "" for none. `blocks`
// is the map the blocks alone make.
std::string ManifestSettingsText(const CommandLine& line, const blocks::BlockManifest& manifest,
                                 const blocks::TileGrid& blocks, CellValues values, bool raw_output,
                                 const std::optional<MosaicHeights>& heights, bool georeferenced);

}  // namespace heightconv::cli
