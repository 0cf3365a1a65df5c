#include <memory>

#include "blocks/block_folder.h"
#include "blocks/preview_canvas.h"
#include "blocks/preview_reading.h"
#include "blocks/tile_jobs.h"
#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/folder_manifest.h"
#include "cli/commands/preview_output.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/sample_options.h"
#include "cli/shared_options.h"
#include "core/error.h"
#include "core/file_io.h"
#include "maps/gdal_loader.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli preview INPUT OUTPUT.png [OPTIONS]

Draws the upper heights of a conversion file, of a folder of blocks named by --name, or of a
raster as tiles would cut it into blocks (.tif .tiff .hgt .asc .vrt, with --scale, --band,
--nodata-sample and --fill-voids as for tiles, the default raw base), as shaded relief, so that a transposed layout, a wrong base, a seam or a missing block shows at a
glance: a hillshade (light from the north-west, 45 degrees up) over a colour ramp from the least
to the greatest height of INPUT, from green low ground through sand and brown to white tops.
OUTPUT is an RGBA PNG of the map and nothing else, scaled down so that its longer side is
--size pixels and the other in proportion, or at the map's own size when that is smaller (one
block is 256 × 256 pixels); each pixel shows the mean height of the cells under it. A folder's
map is the size its manifest (heightconv-blocks.json, or --manifest) says, the padding of tiles
--edge pad left out, or else (greatest bx + 1) × 256 by (greatest by + 1) × 256 cells; a
raster's map is its own size. The cells of a missing block are transparent, every other pixel
opaque. The PNG's text chunks "Least height" and "Greatest
height" hold the least and greatest height of INPUT. INPUT "-" reads one conversion file from
standard input, OUTPUT "-" writes standard output. "heightconv-cli tiles ... --preview FILE"
writes the same picture of the blocks it makes.

)";

constexpr char kNotes[] = R"(
Examples: heightconv-cli preview terrain.conv terrain-preview.png
          heightconv-cli preview blocks map-preview.png --grid
          heightconv-cli preview N46E007.hgt relief.png --scale auto --fill-voids
)";

// The options preview alone takes.
constexpr Option kPictureSize{.name = kSizeOption,
                              .valueName = "N",
                              .defaultValue = kDecimalText<blocks::kDefaultPreviewSide>.data()};
constexpr Option kGrid{.name = kGridFlag, .words = 0};

// A raster drawn as its blocks would be: each block converted by the raw rule with the default
// settings, straight into the picture, no file written.
void PreviewRaster(const CommandLine& line, const std::string& input, int longest,
                   const std::string& output) {
    const maps::RasterChoices choices = ReadSampleOptions(line, FileKind::Raster);
    if (line.Has(kNameOption))
        RefuseOptionValue(line, kNameOption, "is for a folder of blocks, not one file");
    const InputOperand file(input);
    RefuseOutputOverInput(file, output);
    const auto map = ForFile(input, [&] { return maps::OpenRasterMap(file.Path(), choices); });
    const blocks::NamePattern names(blocks::kDefaultNamePattern);
    blocks::TileJobSettings settings;
    settings.grid = ForFile(input, [&] {
        return blocks::PlanTiles(map->Width(), map->Height(), blocks::EdgePolicy::Pad);
    });
    settings.jobs = ReadJobsOption(line);
    settings.inputName = input;
    settings.names = &names;
    settings.writesFiles = false;
    // The settings of tiles without options (preview takes none of them).
    settings.modifier = ReadIntegerOption(line, kModifier);
    settings.rawBase = ReadIntegerOption(line, kRawBase);
    settings.header = ReadHeaderOptions(line);
    blocks::PreviewCanvas canvas(blocks::PreviewPlan(map->Width(), map->Height(), longest));
    settings.blockBytes = [&canvas](int bx, int by, blocks::BlockBytes bytes) {
        canvas.AddBlock(bx, by, bytes);
    };
    blocks::RunTileJobs(*map, settings, {});
    WritePreviewOutput(canvas, line.Has(kGridFlag), output);
}

// The options only a raster has a use for.
void RefuseRasterOptions(const CommandLine& line) {
    for (const char* name : {kScaleOption, kBandOption, kNodataSampleOption, kFillVoidsFlag}) {
        if (line.Has(name))
            RefuseOptionValue(line, name, "is for a raster (.tif, .tiff, .hgt, .asc or .vrt)");
    }
}

void RunPreview(const CommandLine& line, const CommandStreams&) {
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    CheckPreviewOutput(output);
    const int longest =
        line.Has(kSizeOption)
            ? static_cast<int>(ReadCountOption(line, kSizeOption, 1, blocks::kLargestPreviewSide))
            : blocks::kDefaultPreviewSide;
    const bool grid = line.Has(kGridFlag);
    if (input != kStandardStream && !IsFolder(input) && FileKindOf(input) == FileKind::Raster) {
        PreviewRaster(line, input, longest, output);
        return;
    }
    RefuseRasterOptions(line);
    const bool folder = input != kStandardStream && IsFolder(input);
    const std::optional<FolderManifest> found =
        folder ? FindFolderManifest(line, input) : std::nullopt;
    const std::string names =
        line.Option(kNameOption, found ? found->manifest.names : blocks::kDefaultNamePattern);
    const blocks::NamePattern pattern = ReadNamePatternOption(line, names);

    if (!folder) {
        if (line.Has(kManifestOption))
            RefuseOptionValue(line, kManifestOption, "is for a folder of blocks, not one file");
        if (line.Has(kNameOption))
            RefuseOptionValue(line, kNameOption, "is for a folder of blocks, not one file");
        const InputOperand file(input);
        RefuseOutputOverInput(file, output);
        blocks::PreviewCanvas canvas(blocks::PreviewPlan(kBlockSize, kBlockSize, longest));
        ForFile(file.Name(), [&] {
            blocks::BlockFileBuffer buffer;
            canvas.AddBlock(0, 0, buffer.Read(file.Path()));
        });
        WritePreviewOutput(canvas, grid, output);
        return;
    }
    const blocks::BlockFolder blocks =
        ForFile(input, [&] { return blocks::BlockFolder::List(input, pattern); });
    if (blocks.Files().empty())
        throw FileFailure(input, messages::NoBlockFiles(names));
    if (found)
        RefuseBlocksBeyondManifest(*found, blocks);
    const blocks::TileGrid map =
        blocks.Grid(found ? std::optional(found->manifest.HeldSize()) : std::nullopt);
    RefuseNamesNotApart(line, pattern, map.columns, map.rows);
    auto canvas = std::make_unique<blocks::PreviewCanvas>(
        blocks::PreviewPlan(map.mapWidth, map.mapHeight, longest));
    blocks::AddBlockFiles(*canvas, blocks, ReadJobsOption(line));
    WritePreviewOutput(*canvas, grid, output);
}

}  // namespace

const Command& PreviewCommand() {
    static const Command kCommand{
        "preview",
        {"INPUT", "OUTPUT.png"},
        {
            {kName, "a folder's block file names, as tiles makes them (default \"{default}\")"},
            {kPictureSize, "the picture's longer side in pixels, 1 to 4096 (default {default})"},
            {kGrid, "draws the block borders"},
            {kManifest, "the folder's manifest, when it is not in the folder"},
            {{&kScale, &kBand, &kNodataSample, &kFillVoids},
             "a raster's values to samples, as for tiles"},
        },
        "draw a conversion file or a folder of blocks as shaded relief",
        kHelp,
        kNotes,
        RunPreview,
    };
    return kCommand;
}

}  // namespace heightconv::cli
