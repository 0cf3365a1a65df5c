#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "blocks/block_manifest.h"
#include "blocks/preview_canvas.h"
#include "blocks/tile_jobs.h"
#include "blocks/tile_progress.h"
#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/preview_output.h"
#include "cli/commands/scale_summary.h"
#include "cli/commands/tiles_manifest.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/sample_options.h"
#include "cli/shared_options.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/output_folder.h"
#include "maps/gdal_loader.h"
#include "maps/picture_map_reader.h"
#include "maps/raw_map_reader.h"
#include "maps/scaled_map_reader.h"

namespace heightconv::cli {
namespace {

// The defaults quoted in this text are typed by hand, so a change to a constant such as
// kDefaultNamePattern, or to the edge policy used by default, has to be repeated here.
constexpr char kHelp[] = R"(Usage: heightconv-cli tiles INPUT OUTDIR [OPTIONS]

Cuts a map into 256 × 256 blocks and writes one conversion file per block into OUTDIR (made
if missing). Block (bx, by) holds the map's cells (bx × 256 + x, by × 256 + y) as its cell
(x, y), and goes through exactly the rule "convert" applies to one block, with the same
settings for every block. INPUT's kind by its extension (any case) or --format:
  .raw .r16 .bin  WIDTH × HEIGHT little-endian 16-bit samples, raw rule; needs --size and
                  --layout, since the file says neither
  .png (16-bit grey)  raw rule;  .png (8-bit)  picture rule
  .bmp            picture rule
  .tif .tiff .hgt .asc .vrt
                  a raster through GDAL (with --format gdal, any raster GDAL opens): its first
                  band, cell (x, y) of its pixel grid as the map's; UInt16 values are samples
                  (raw rule), Byte values levels (picture rule); Int16, Int32, UInt32, Float32
                  and Float64 values need --scale
Raw files and rasters are read 256 rows (or columns) at a time, in pieces of at most 16,384
cells along them, so memory does not grow with the map, however wide (GDAL's block cache stays
at 32 MiB unless GDAL_CACHEMAX says otherwise); a non-interlaced PNG 256 whole rows at a time;
a bitmap or an interlaced PNG is decoded whole first. PNGs go up to 16,384 × 16,384 pixels,
rasters up to 1,048,576 a side. INPUT "-" reads standard input (give --format).

)";

constexpr char kNotes[] = R"(
Beside the blocks, tiles writes a manifest: a JSON file of the map's size in cells and in
blocks, the name pattern, the rule and every setting that made the blocks (the scale --scale
auto found included), the input's name, size and modification time and, for a raster, its
nodata value, geotransform and coordinate system (WKT), so that "heightconv-cli mosaic OUTDIR
MAP" needs none of them again. Every shard writes the same manifest.

Every file is written under a temporary name and renamed once complete: a failed or interrupted
run leaves only whole files, and running the same command again completes the map (and removes
the temporary files that killed runs of this host left). Inside OUTDIR nothing is written
through a link: a block file that is one is replaced, a folder of --name that is one refused. On
a terminal, stderr shows the blocks done, MB/s and time left (and the first pass of --scale
auto); a summary line, timing the whole run, ends every run: with --scale it says what one
sample and one height step of the blocks (64 samples) stand for in the input's units, and how
many cells the scale clamped below LEAST and above GREATEST; it counts the nodata cells. A
failure names the block and its file, as in "block (2, 1): blocks/2_1.conv: Disk full".

Examples: heightconv-cli tiles world.r16 blocks --size 4096x4096 --layout rows
          heightconv-cli tiles world.png blocks --edge pad --name 'terrain_{x:03}_{y:03}.conv'
          heightconv-cli tiles world.r16 /shared/blocks --size 4096x4096 --layout rows --shard 3/8
          heightconv-cli tiles alps.vrt blocks --scale 0 4800 --edge pad
          heightconv-cli tiles dem.tif blocks --scale auto --fill-voids --edge pad
)";

constexpr char kFillVoidsHelp[] =
    "fills a raster's nodata cells and NaN first, from the valid cells around\n"
    "them, with GDAL's inverse-distance interpolation (GDALFillNodata, as\n"
    "gdal_fillnodata does), up to 100 cells from a valid cell; valid cells stay\n"
    "as they are. Filled a band of 256 rows at a time, in pieces of 1,024\n"
    "columns with a margin of 100 cells, in about 15 MB a job";

// The options tiles alone takes.
constexpr Option kEdge{
    .name = kEdgeOption, .valueName = "error|crop|pad", .defaultValue = blocks::kEdgeError};
constexpr Option kShard{.name = kShardOption, .valueName = "K/N"};
constexpr Option kSkipExisting{.name = kSkipExistingFlag, .words = 0};
constexpr Option kPreview{.name = kPreviewOption, .valueName = "FILE.png"};

constexpr std::int64_t kMaxShards = 1'000'000'000;
// What the progress line says while --scale auto reads the whole map before any block.
constexpr char kFirstPassLine[] = "finding the least and greatest heights (--scale auto)";

blocks::Shard ReadShard(const CommandLine& line) {
    const std::string text = line.Option(kShardOption, "");
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        RefuseOptionValue(line, kShardOption,
                          "takes K/N with 0 <= K < N, such as 0/4, not '" + text + "'");
    blocks::Shard shard;
    const std::string_view view(text);
    shard.count = ReadCountText(line, kShardOption, view.substr(slash + 1), 1, kMaxShards);
    shard.index = ReadCountText(line, kShardOption, view.substr(0, slash), 0, shard.count - 1);
    return shard;
}

blocks::EdgePolicy ReadEdge(const CommandLine& line) {
    const std::string edge = ReadChoiceOption(
        line, kEdgeOption, {blocks::kEdgeError, blocks::kEdgeCrop, blocks::kEdgePad},
        kEdge.defaultValue);
    return *blocks::EdgeNamed(edge);
}

// A raw file says neither its size nor its order, and a wrong guess transposes the map
// silently: both must be given. A picture has its own, so giving them is a mistake.
std::unique_ptr<maps::MapReader> OpenMap(const CommandLine& line, FileKind kind,
                                         const InputOperand& input,
                                         const maps::RasterChoices& choices) {
    const bool has_size = line.Has(kSizeOption);
    const bool has_layout = line.Has(kLayoutOption);
    if (kind != FileKind::Raw) {
        if (has_size || has_layout) {
            throw UsageError("Options --size and --layout are for raw files only: " +
                                 std::string(OwnerOfOrder(kind)) + " has its own size and order",
                             line.command);
        }
        return ForFile(input.Name(), [&]() -> std::unique_ptr<maps::MapReader> {
            if (kind == FileKind::Raster) {
                maps::RasterChoices raster = choices;
                raster.standardInput = input.IsStandardInput();
                return OpenRasterMap(input.Path(), raster);
            }
            if (kind == FileKind::Png)
                return OpenScaledMap([&] { return maps::OpenPngMap(input.Path()); }, choices.scale);
            return maps::OpenBitmapMap(input.Path());
        });
    }
    if (!has_size || !has_layout) {
        throw UsageError(
            "A raw map needs --size WIDTHxHEIGHT and --layout rows|columns: the file says neither",
            line.command);
    }
    const std::pair<int, int> size = ReadSizeOption(line, kSizeOption, maps::kLargestMapSide);
    const CellOrder order = ReadLayoutOption(line);
    return ForFile(input.Name(), [&] {
        return maps::OpenScaledMap(
            [&] { return maps::OpenRawMap(input.Path(), size.first, size.second, order); },
            choices.scale);
    });
}

// OUTDIR as given, without the slashes that would double in the block files' names.
std::string FolderOperand(std::string folder) {
    // A lone "/" is kept, because removing it would turn the root folder into an empty path.
    // "out//" becomes "out", and "//" becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(PathOf(folder), error);
    if (!error && std::filesystem::is_directory(PathOf(folder), error))
        return;
    if (const std::string file = FileOnTheWay(folder); !file.empty())
        throw FileFailure(folder, messages::FolderIsAFile(file));
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    throw FileFailure(folder, messages::CannotMakeFolder(FileErrorMessage(error, false, folder)));
}

void RunTiles(const CommandLine& line, const CommandStreams& streams) {
    // The summary times the whole run, the first pass of --scale auto with it.
    const auto start = std::chrono::steady_clock::now();
    blocks::TileJobSettings settings;
    settings.folder = FolderOperand(line.operands[1]);
    const FileKind kind =
        KindOfOperand(line, line.operands[0], {kBitmapFormat, kPngFormat, kRawFormat, kGdalFormat});
    if (kind != FileKind::Raw && kind != FileKind::Png && kind != FileKind::Bitmap &&
        kind != FileKind::Raster)
        RefuseExtension(line.operands[0], kConvertInputs);
    maps::RasterChoices choices = ReadSampleOptions(line, kind);
    const blocks::NamePattern pattern = ReadNamePatternOption(line, blocks::kDefaultNamePattern);
    const blocks::EdgePolicy edge = ReadEdge(line);
    settings.jobs = ReadJobsOption(line);
    choices.jobs = settings.jobs;
    if (line.Has(kShardOption))
        settings.shard = ReadShard(line);
    settings.skipExisting = line.Has(kSkipExistingFlag);
    const bool quiet = line.Has(kQuietFlag);
    settings.modifier = ReadIntegerOption(line, kModifier);
    settings.rawBase = ReadIntegerOption(line, kRawBase);
    settings.header = ReadHeaderOptions(line);
    std::optional<std::string> preview_output;
    if (line.Has(kPreviewOption)) {
        if (line.Has(kShardOption)) {
            throw UsageError(
                "Options --preview and --shard go apart: a shard makes only some of the blocks; "
                "preview OUTDIR once every shard is done",
                line.command);
        }
        preview_output = line.Option(kPreviewOption, "");
        CheckPreviewOutput(*preview_output);
    }

    blocks::CommandProgress progress_line(streams.messages, streams.terminalUnderstandsEscapes,
                                          streams.messagesOnTerminal && !quiet);
    const InputOperand input(line.operands[0]);
    settings.inputName = input.Name();
    if (choices.scale.mode == maps::ScaleMode::Auto)
        progress_line.Show(kFirstPassLine);
    const std::unique_ptr<maps::MapReader> map = OpenMap(line, kind, input, choices);
    settings.grid =
        ForFile(input.Name(), [&] { return blocks::PlanTiles(map->Width(), map->Height(), edge); });
    RefuseNamesNotApart(line, pattern, settings.grid.columns, settings.grid.rows);
    settings.names = &pattern;
    const blocks::BlockManifest manifest =
        ManifestOfTiles(line, kind, input, *map, settings, edge, choices);
    std::unique_ptr<blocks::PreviewCanvas> preview;
    if (preview_output) {
        const auto [width, height] = manifest.HeldSize();
        preview = std::make_unique<blocks::PreviewCanvas>(
            blocks::PreviewPlan(width, height, blocks::kDefaultPreviewSide));
        settings.blockBytes = [&preview](int bx, int by, blocks::BlockBytes bytes) {
            preview->AddBlock(bx, by, bytes);
        };
    }
    MakeFolder(settings.folder);

    blocks::TileProgress progress;
    if (progress_line.Shown()) {
        progress = [&progress_line](const blocks::TileJobCounts& counts) {
            progress_line.ShowBlocks(counts.blocksDone + counts.blocksSkipped, counts.blocksTotal,
                                     counts.seconds);
        };
    }
    blocks::TileJobCounts counts = blocks::RunTileJobs(*map, settings, progress);
    counts.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress_line.End();
    // Once the blocks are all there: a manifest describes blocks that are whole.
    const std::string manifest_path = ManifestPathOfTiles(line, settings.folder);
    ForFile(manifest_path, [&] {
        if (line.Has(kManifestOption)) {
            blocks::WriteManifest(manifest_path, manifest);
        } else {
            const OutputFolder folder(settings.folder);
            blocks::WriteManifestInto(folder, manifest);
        }
    });
    if (preview)
        WritePreviewOutput(*preview, false, *preview_output);
    if (!quiet) {
        streams.messages << blocks::SummaryLine(counts.blocksDone, counts.blocksSkipped,
                                                counts.seconds, counts.blocksRemade)
                         << ScaleSummary(map->Scale(), counts.cells, manifest.voidFillDistance)
                         << "\n"
                         << std::flush;
    }
}

}  // namespace

const Command& TilesCommand() {
    static const Command kCommand{
        "tiles",
        {"INPUT", "OUTDIR"},
        {
            {kMapSize, "a raw map's width and height in samples; must match the file's length"},
            {kMapLayout,
             "a raw map's order: rows - sample y × WIDTH + x (row y = 0 first);\n"
             "columns - sample x × HEIGHT + y (column x = 0 first, as the window reads\n"
             "a block). Both are refused for pictures, which have their own."},
            {kInputFormat},
            {kScale,
             kScaleRuleHelp +
                 std::string(
                     "of the whole map: those of GDAL's exact statistics stored in a raster\n"
                     "(STATISTICS_MINIMUM and _MAXIMUM, not approximate), else a first pass,\n"
                     "a raster's on --jobs threads. For rasters, 16-bit grey PNGs and raw\n"
                     "files")},
            {kBand},
            {kNodataSample},
            {kFillVoids, kFillVoidsHelp},
            {kTrustRaster},
            {kName,
             "file name within OUTDIR (default \"{default}\"): {x} and {y} become the\n"
             "block's column and row from 0, {x:03} pads the column with zeros to 3\n"
             "digits so that names sort in order, and \"/\" makes folders\n"
             "(\"{y}/{x}.conv\")"},
            {kEdge,
             "a size that is not a multiple of 256: error (the default) fails before\n"
             "writing anything; crop leaves the partial blocks out; pad fills the\n"
             "cells beyond the map with 0, as convert does beyond a small picture"},
            {kJobs,
             "blocks converted at once (default: the number of cores, at most 256);\n"
             "the files are the same whatever N is"},
            {kShard,
             "only the blocks whose index (by × columns + bx) modulo N is K, 0 <= K < N;\n"
             "shards 0..N-1 of one command, on any machines, together write exactly the\n"
             "files of one full run"},
            {kSkipExisting,
             "leaves the blocks whose file is already there, so that a retried or\n"
             "resumed run does only what is missing: a regular file of 393,234 bytes\n"
             "with this run's header; any other file is made again (the summary says\n"
             "how many)"},
            {kQuiet},
            {kPreview,
             "at the end, writes the picture that \"heightconv-cli preview OUTDIR\n"
             "FILE.png\" with the same --name would, from the blocks as they are made\n"
             "(and those --skip-existing leaves, read back); not with --shard"},
            {{&kModifier, &kRawBase, &kFirstByte, &kSecondByte},
             "as for convert (defaults {default:modifier}, {default:raw-base}, "
             "\"{default:first-byte}\", \"{default:second-byte}\")"},
            {kManifest, "where the manifest goes (default OUTDIR/heightconv-blocks.json)"},
        },
        "make one conversion file per 256 × 256 block of a large map",
        kHelp,
        kNotes,
        RunTiles,
    };
    return kCommand;
}

}  // namespace heightconv::cli
