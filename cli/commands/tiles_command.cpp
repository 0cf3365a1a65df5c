#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "blocks/preview_canvas.h"
#include "blocks/tile_jobs.h"
#include "blocks/tile_progress.h"
#include "cli/command_table.h"
#include "cli/commands/preview_output.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/sample_options.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "maps/gdal_map_reader.h"
#include "maps/picture_map_reader.h"
#include "maps/raw_map_reader.h"
#include "maps/scaled_map_reader.h"

namespace heightconv::cli {
namespace {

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
Raw files, rasters and non-interlaced PNGs are read 256 rows (or columns) at a time, so memory
does not grow with the map (GDAL's block cache stays at 32 MiB unless GDAL_CACHEMAX says
otherwise); a bitmap or an interlaced PNG is decoded whole first. PNGs go up to
16,384 × 16,384 pixels, rasters up to 1,048,576 a side. INPUT "-" reads standard input (give
--format).

Options:
  --size WxH         a raw map's width and height in samples; must match the file's length
  --layout rows|columns
                     a raw map's order: rows - sample y × WIDTH + x (row y = 0 first);
                     columns - sample x × HEIGHT + y (column x = 0 first, as the window reads
                     a block). Both are refused for pictures, which have their own.
  --format bmp|png|raw|gdal
                     INPUT's kind, whatever its name says
  --scale LEAST GREATEST, --scale auto
                     values to samples, as gdal_translate -scale: v becomes
                     (v - LEAST) × 65535 / (GREATEST - LEAST), rounded to the nearest (ties to
                     even), clamped to 0..65535; auto takes the least and greatest valid value
                     of the whole map, in a first pass. For rasters, 16-bit grey PNGs and raw
                     files
  --band N           the raster's band, counted from 1 (default 1)
  --nodata-sample N  the sample of a raster's nodata cells and NaN (default 0), which
                     --scale auto leaves out
  --name PATTERN     file name within OUTDIR (default "{x}_{y}.conv"): {x} and {y} become the
                     block's column and row from 0, {x:03} pads the column with zeros to 3
                     digits so that names sort in order, and "/" makes folders
                     ("{y}/{x}.conv")
  --edge error|crop|pad
                     a size that is not a multiple of 256: error (the default) fails before
                     writing anything; crop leaves the partial blocks out; pad fills the
                     cells beyond the map with 0, as convert does beyond a small picture
  --jobs N           blocks converted at once (default: the number of cores, at most 256);
                     the files are the same whatever N is
  --shard K/N        only the blocks whose index (by × columns + bx) modulo N is K, 0 <= K < N;
                     shards 0..N-1 of one command, on any machines, together write exactly the
                     files of one full run
  --skip-existing    leaves the blocks whose file is already there (every file is whole, so a
                     retried or resumed run does only what is missing)
  --quiet            nothing on stderr but errors
  --preview FILE.png at the end, writes the picture that "heightconv-cli preview OUTDIR
                     FILE.png" with the same --name would, from the blocks as they are made
                     (and those --skip-existing leaves, read back); not with --shard
  --modifier N, --raw-base N, --first-byte TEXT, --second-byte TEXT
                     as for convert (defaults 18, -8192, "22", "23")

Every file is written under a temporary name and renamed once complete: a failed or interrupted
run leaves only whole files, and running the same command again completes the map. On a
terminal, stderr shows the blocks done, MB/s and time left; a summary line ends every run. A
failure names the block and its file, as in "block (2, 1): blocks/2_1.conv: Disk full".

Examples: heightconv-cli tiles world.r16 blocks --size 4096x4096 --layout rows
          heightconv-cli tiles world.png blocks --edge pad --name 'terrain_{x:03}_{y:03}.conv'
          heightconv-cli tiles world.r16 /shared/blocks --size 4096x4096 --layout rows --shard 3/8
          heightconv-cli tiles alps.vrt blocks --scale 0 4800 --edge pad
)";

constexpr char kDefaultNamePattern[] = "{x}_{y}.conv";
constexpr char kEdgeError[] = "error";
constexpr char kEdgeCrop[] = "crop";
constexpr char kEdgePad[] = "pad";
// A raw map's side: large enough for any terrain, small enough that no offset can overflow.
constexpr int kMaxRawSide = 1 << 20;
constexpr std::int64_t kMaxShards = 1'000'000'000;

Shard ReadShard(const CommandLine& line) {
    const std::string text = line.Option(kShardOption, "");
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        RefuseOptionValue(line, kShardOption,
                          "takes K/N with 0 <= K < N, such as 0/4, not '" + text + "'");
    Shard shard;
    const std::string_view view(text);
    shard.count = ReadCountText(line, kShardOption, view.substr(slash + 1), 1, kMaxShards);
    shard.index = ReadCountText(line, kShardOption, view.substr(0, slash), 0, shard.count - 1);
    return shard;
}

EdgePolicy ReadEdge(const CommandLine& line) {
    const std::string edge =
        ReadChoiceOption(line, kEdgeOption, {kEdgeError, kEdgeCrop, kEdgePad}, kEdgeError);
    if (edge == kEdgeCrop)
        return EdgePolicy::Crop;
    return edge == kEdgePad ? EdgePolicy::Pad : EdgePolicy::Refuse;
}

// A raw file says neither its size nor its order, and a wrong guess transposes the map
// silently: both must be given. A picture has its own, so giving them is a mistake.
std::unique_ptr<MapReader> OpenMap(const CommandLine& line, FileKind kind,
                                   const InputOperand& input, const RasterChoices& choices) {
    const bool has_size = line.Has(kSizeOption);
    const bool has_layout = line.Has(kLayoutOption);
    if (kind != FileKind::Raw) {
        if (has_size || has_layout) {
            throw UsageError(
                "Options --size and --layout are for raw files only: a picture has "
                "its own size and order",
                line.command);
        }
        return ForFile(input.Name(), [&]() -> std::unique_ptr<MapReader> {
            if (kind == FileKind::Raster)
                return OpenRasterMap(input.Path(), choices);
            if (kind == FileKind::Png)
                return OpenScaledMap([&] { return OpenPngMap(input.Path()); }, choices.scale);
            return OpenBitmapMap(input.Path());
        });
    }
    if (!has_size || !has_layout) {
        throw UsageError(
            "A raw map needs --size WIDTHxHEIGHT and --layout rows|columns: the file says neither",
            line.command);
    }
    const std::pair<int, int> size = ReadSizeOption(line, kSizeOption, kMaxRawSide);
    const SampleOrder order = ReadLayoutOption(line);
    return ForFile(input.Name(), [&] {
        return OpenScaledMap(
            [&] {
                return OpenRawMap(
                    input.Path(), size.first, size.second,
                    order == SampleOrder::Rows ? BandDirection::Rows : BandDirection::Columns);
            },
            choices.scale);
    });
}

// OUTDIR as given, without the slashes that would double in the block files' names.
std::string FolderOperand(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(PathOf(folder), error);
    if (!error && std::filesystem::is_directory(PathOf(folder), error))
        return;
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    throw FileFailure(folder, messages::CannotMakeFolder(FileErrorMessage(error, false, folder)));
}

void RunTiles(const CommandLine& line, const CommandStreams& streams) {
    TileJobSettings settings;
    settings.folder = FolderOperand(line.operands[1]);
    const FileKind kind =
        KindOfOperand(line, line.operands[0], {kBitmapFormat, kPngFormat, kRawFormat, kGdalFormat});
    if (kind != FileKind::Raw && kind != FileKind::Png && kind != FileKind::Bitmap &&
        kind != FileKind::Raster)
        RefuseExtension(line.operands[0], kConvertInputs);
    const RasterChoices choices = ReadSampleOptions(line, kind);
    const NamePattern pattern = ReadNamePatternOption(line, kDefaultNamePattern);
    const EdgePolicy edge = ReadEdge(line);
    settings.jobs = ReadJobsOption(line);
    if (line.Has(kShardOption))
        settings.shard = ReadShard(line);
    settings.skipExisting = line.Has(kSkipExistingFlag);
    const bool quiet = line.Has(kQuietFlag);
    settings.modifier = ReadIntegerOption(line, kModifierOption, kDefaultModifier);
    settings.rawBase = ReadIntegerOption(line, kRawBaseOption, kDefaultRawBase);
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

    const InputOperand input(line.operands[0]);
    settings.inputName = input.Name();
    const std::unique_ptr<MapReader> map = OpenMap(line, kind, input, choices);
    settings.grid =
        ForFile(input.Name(), [&] { return PlanTiles(map->Width(), map->Height(), edge); });
    RefuseNamesNotApart(line, pattern, settings.grid.columns, settings.grid.rows);
    settings.names = &pattern;
    std::unique_ptr<PreviewCanvas> preview;
    if (preview_output) {
        preview = std::make_unique<PreviewCanvas>(PreviewPlan(settings.grid.columns * kBlockSize,
                                                              settings.grid.rows * kBlockSize,
                                                              kDefaultPreviewSide));
        settings.blockBytes = [&preview](int bx, int by, BlockBytes bytes) {
            preview->AddBlock(bx, by, bytes);
        };
    }
    MakeFolder(settings.folder);

    const bool shows_progress = streams.messagesOnTerminal && !quiet;
    ProgressDisplay display(streams.messages, streams.terminalUnderstandsEscapes);
    TileProgress progress;
    if (shows_progress) {
        progress = [&display](const TileJobCounts& counts) {
            display.Show(ProgressLine(counts.blocksDone + counts.blocksSkipped, counts.blocksTotal,
                                      counts.seconds));
        };
    }
    TileJobCounts counts;
    try {
        counts = RunTileJobs(*map, settings, progress);
    } catch (...) {
        if (shows_progress)
            display.Clear();
        throw;
    }
    if (shows_progress)
        display.Clear();
    if (preview)
        WritePreviewOutput(*preview, false, *preview_output);
    if (!quiet) {
        streams.messages << SummaryLine(counts.blocksDone, counts.blocksSkipped, counts.seconds)
                         << "\n"
                         << std::flush;
    }
}

}  // namespace

const Command& TilesCommand() {
    static const Command kCommand{
        "tiles",
        {"INPUT", "OUTDIR"},
        {kSizeOption, kLayoutOption, kFormatOption, kNameOption, kEdgeOption, kJobsOption,
         kShardOption, kPreviewOption, kScaleOption, kBandOption, kNodataSampleOption,
         kModifierOption, kRawBaseOption, kFirstByteOption, kSecondByteOption},
        {kQuietFlag, kSkipExistingFlag},
        "make one conversion file per 256 × 256 block of a large map",
        kHelp,
        RunTiles,
    };
    return kCommand;
}

}  // namespace heightconv::cli
