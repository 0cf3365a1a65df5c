#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "blocks/tile_grid.h"
#include "core/map_cells.h"
#include "core/output_folder.h"
#include "maps/georeference.h"

namespace heightconv::blocks {

// The manifest's name in a folder of blocks, and the most a manifest may hold.
inline constexpr char kManifestName[] = "heightconv-blocks.json";
inline constexpr std::int64_t kLargestManifestBytes = std::int64_t{1} << 20;

// The values --scale mapped onto samples 0 and 65535, and whether --scale auto found them.
struct ManifestScale {
    double least = 0;
    double greatest = 0;
    bool automatic = false;
};

// The map the blocks were cut from, as given to tiles.
struct ManifestInput {
    std::string name;                   // as the command line named it
    std::optional<std::int64_t> bytes;  // its size, when it is a file
    std::string modified;               // its modification time, UTC, "" when unknown
};

// What made a folder's blocks: written beside them by tiles, read by mosaic and preview so
// that nothing needs saying twice. It holds nothing that depends on the shard, the jobs or the
// moment of the run, so that every shard of one command writes the same bytes.
struct BlockManifest {
    std::string program;  // the program and its version
    int mapWidth = 0;     // the map's size in cells
    int mapHeight = 0;
    int columns = 0;  // and in blocks
    int rows = 0;
    std::string names;                        // the name pattern
    CellValues values = CellValues::Samples;  // of the raw rule, or levels of the picture rule
    std::int32_t modifier = 0;
    std::int32_t rawBase = 0;
    int firstByte = 0;  // the header's first word, byte by byte
    int secondByte = 0;
    std::optional<CellOrder> layout;  // a raw map's order
    EdgePolicy edge = EdgePolicy::Refuse;
    std::optional<ManifestScale> scale;
    std::optional<int> band;                    // of a raster
    std::optional<double> nodata;               // a raster's declared nodata value, NaN too
    std::optional<std::uint16_t> nodataSample;  // the sample of a raster's nodata cells
    std::optional<int> voidFillDistance;        // --fill-voids: how far a void was filled from
    ManifestInput input;
    maps::Georeference georeference;

    // The part of the map the blocks hold: the map's own size (after --edge pad, the padding
    // left out), or only the whole blocks after --edge crop.
    std::pair<int, int> HeldSize() const;
};

// The manifest as JSON, its fields in a fixed order, ending with a new line.
std::string ManifestText(const BlockManifest& manifest);

// Writes the manifest's text to `path` (which the user named), beside it first and renamed over
// it once whole, as every file tiles makes. Throws Error.
void WriteManifest(const std::string& path, const BlockManifest& manifest);
// Writes it as kManifestName inside the blocks' folder, as the blocks are written there: never
// through a link someone planted in the folder. Throws Error.
void WriteManifestInto(const OutputFolder& folder, const BlockManifest& manifest);

// The manifest of a JSON text. Throws Error saying what is wrong: not JSON, not a manifest, a
// field missing or of the wrong kind, a number out of its range, sizes that disagree.
BlockManifest ParseManifest(std::string_view text);

// The manifest file at `path`, no more than kLargestManifestBytes of it. Throws Error.
BlockManifest ReadManifest(const std::string& path);

// The input's size and modification time, as a manifest records them; none for standard input
// or a name that is no file.
ManifestInput DescribeInput(const std::string& name, const std::string& path, bool is_file);

}  // namespace heightconv::blocks
