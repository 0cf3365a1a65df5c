#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>

#include "blocks/block_folder.h"
#include "blocks/mosaic_jobs.h"
#include "blocks/tile_progress.h"
#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/folder_manifest.h"
#include "cli/commands/mosaic_manifest.h"
#include "cli/commands/mosaic_options.h"
#include "cli/commands/mosaic_output.h"
#include "cli/commands/mosaic_refusal.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/shared_options.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/map_cells.h"
#include "core/start_settings.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli mosaic INDIR OUTPUT [OPTIONS]

Puts a map back together from its blocks, the way back of "tiles": reads the conversion files in
INDIR named by --name (other files are ignored) and writes one map in which block (bx, by)
holds the cells (bx × 256 + x, by × 256 + y). The map is (greatest bx + 1) × 256 by
(greatest by + 1) × 256 cells, or --size. "heightconv-cli tiles OUTPUT DIR" with the same
settings gives INDIR's files back byte for byte.

The manifest that tiles writes beside the blocks (INDIR/heightconv-blocks.json, or --manifest)
gives every setting not given here: --name, --rule, --raw-base or --modifier, a raw OUTPUT's
--layout, and --size, the part of the map the blocks hold (the map's own size after tiles
--edge pad, the whole blocks after --edge crop); a note names it and the settings it gave. A
block beyond the blocks it describes fails, naming both. A GeoTIFF OUTPUT gets the source's
geotransform and coordinate system, a PNG or bitmap a world file beside it (.pgw, .bpw) and a
.prj, as GDAL writes them. When the manifest holds a scale, a GeoTIFF of the raw rule holds the
heights again (--unscale): each sample s becomes A + s × (B - A) / 65535 of the scale A..B, a
Float32, within (B - A) / 2048 of the height the blocks were made from; nodata cells (unless
tiles filled the voids) and the cells of blocks missing with --fill become the source's nodata
value (NaN when it had none), which the GeoTIFF declares.
  --rule raw (the default): every upper height becomes the sample export writes, height
  B + 8q becoming q × 64 (65,504 for q = 1,024), B being --raw-base. OUTPUT by its extension:
    .png            a 16-bit grey picture
    .tif .tiff      a UInt16 GeoTIFF (256 × 256 tiles, DEFLATE, or --co), written through GDAL
    .raw .r16 .bin  WIDTH × HEIGHT little-endian samples in --layout's order (required)
  --rule picture: every upper height becomes the level 256 + height / modifier, which must be
  a whole level 0..255. OUTPUT: .png 8-bit grey; .bmp 8-bit with a grey palette; .tif .tiff a
  Byte GeoTIFF.
A block the rule cannot give back fails, naming its cell and a base or modifier that would give
back every block (or saying that none does); a file that is not a conversion file fails, naming
it; of failing blocks, the first in map order (rows from the top) is named, whatever --jobs. A
missing block fails, naming the first missing ones, unless --fill. A note on stderr gives the
--first-byte and --second-byte of blocks whose header tiles would not make by default.

The map is put together 256 rows at a time, the blocks of each read in parallel while the rows
before them are written, so memory does not grow with the map's height (a raw file in columns
is written in place, a piece of each column at a time). OUTPUT is written beside its name and
renamed when whole; it may not be one of its own blocks (also through a link). On a terminal,
stderr shows the blocks written, MB/s and the time left; a summary line ends the run.

)";

constexpr char kNotes[] = R"(
Examples: heightconv-cli mosaic blocks dem-back.tif
          heightconv-cli mosaic blocks world.r16 --layout rows
          heightconv-cli mosaic blocks - --format raw --layout rows | xz > world.r16.xz
          heightconv-cli mosaic blocks world.png --rule picture --modifier 20
          heightconv-cli mosaic blocks world.tif --size 4000x3000 --fill 0
)";

// The options mosaic alone takes.
constexpr Option kRule{.name = kRuleOption, .valueName = "raw|picture", .defaultValue = kRawRule};
constexpr Option kOutputFormat{
    .name = kFormatOption,
    .valueName = "png|tif|raw|bmp",
    .help =
        "OUTPUT's kind, whatever its name says; OUTPUT \"-\" writes standard output,\n"
        "front to back: --format png, or raw with --layout rows"};
constexpr Option kFill{.name = kFillOption, .valueName = "N"};
constexpr Option kUnscale{.name = kUnscaleFlag, .words = 0};
constexpr Option kNoUnscale{.name = kNoUnscaleFlag, .words = 0};
constexpr Option kCreation{.name = kCreationOption, .valueName = "NAME=VALUE"};
// The first missing blocks a failure names.
constexpr int kMissingBlocksNamed = 3;

// A writer whose failures are failures of OUTPUT, as the user named it.
class OutputWriter : public maps::MapWriter {
  public:
    OutputWriter(std::string output, std::unique_ptr<maps::MapWriter> writer)
        : output_(std::move(output)), writer_(std::move(writer)) {}
    CellOrder Order() const override { return writer_->Order(); }
    void WriteStrip(const maps::MapStrip& strip) override {
        ForFile(output_, [&] { writer_->WriteStrip(strip); });
    }
    void Finish() override {
        ForFile(output_, [&] { writer_->Finish(); });
    }

  private:
    std::string output_;
    std::unique_ptr<maps::MapWriter> writer_;
};

void NoteHeaders(const blocks::MosaicCounts& counts, const CommandStreams& streams) {
    const std::uint16_t usual_first_word = BuildHeader(kStartFirstByte, kStartSecondByte)[0];
    if (counts.firstHeaderWord && *counts.firstHeaderWord != usual_first_word) {
        const HeaderBytes bytes = SplitHeaderWord(*counts.firstHeaderWord);
        WriteNote(streams.messages, "",
                  messages::HeaderNeedsByteOptions(bytes.first, bytes.second));
    }
    if (counts.otherHeaderBlock) {
        const auto [bx, by] = *counts.otherHeaderBlock;
        const auto [first_bx, first_by] = counts.firstHeaderBlock;
        WriteNote(streams.messages, "", messages::BlockHeadersDiffer(bx, by, first_bx, first_by));
    }
}

// Refuses, before anything is written, an OUTPUT that is one of the blocks it is made of, also
// through a link or a second name (the same device and inode), as convert refuses its input.
void RefuseOutputOverBlock(const blocks::BlockFolder& blocks, const std::string& output) {
    const std::optional<FileIdentity> output_identity =
        output == kStandardStream ? std::nullopt : IdentityOf(output);
    if (!output_identity)
        return;
    for (const blocks::BlockFile& block : blocks.Files()) {
        const std::optional<FileIdentity> block_identity = IdentityOf(block.path);
        if (block_identity && SameFile(*block_identity, *output_identity))
            throw FileFailure(output, messages::OutputIsBlock(block.path));
    }
}

void RunMosaic(const CommandLine& line, const CommandStreams& streams) {
    const std::string& folder = line.operands[0];
    const std::string& output = line.operands[1];
    const std::optional<FolderManifest> found = FindFolderManifest(line, folder);
    const FolderManifest* manifest = found ? &*found : nullptr;
    const MosaicOptions options = ReadMosaicOptions(line, output, manifest);
    const bool raw = options.values == CellValues::Samples;
    const blocks::NamePattern pattern = ReadNamePatternOption(line, options.names);

    const blocks::BlockFolder blocks =
        ForFile(folder, [&] { return blocks::BlockFolder::List(folder, pattern); });
    if (blocks.Files().empty())
        throw FileFailure(folder, messages::NoBlockFiles(options.names));
    if (manifest != nullptr && !line.Has(kSizeOption))
        RefuseBlocksBeyondManifest(*manifest, blocks);
    RefuseOutputOverBlock(blocks, output);
    const blocks::TileGrid grid = blocks.Grid(options.size);
    // The map the blocks alone make, which the manifest's size may differ from.
    const blocks::TileGrid own_grid =
        manifest != nullptr && !line.Has(kSizeOption) ? blocks.Grid(std::nullopt) : grid;
    RefuseNamesNotApart(line, pattern, grid.columns, grid.rows);
    const auto [missing, first_missing] = blocks.Missing(grid, pattern, kMissingBlocksNamed);
    if (missing > 0 && !options.fill)
        throw FileFailure(folder,
                          messages::MissingBlocks(missing, grid.BlockCount(), first_missing));

    const blocks::HeightsToValues back =
        raw ? blocks::HeightsToValues::RawRule(options.rawBase)
            : blocks::HeightsToValues::PictureRule(options.modifier);
    blocks::MosaicSettings settings;
    settings.grid = grid;
    settings.blocks = &blocks;
    settings.back = &back;
    // Heights have no sample for a missing block: its cells become nodata.
    settings.fill = options.fill && options.heights ? blocks::kSampleNeverGivenBack : options.fill;
    settings.jobs = options.jobs;
    // A base or modifier that only the manifest gave is named with it.
    const std::string_view own_setting = raw ? kRawBase.defaultValue : kModifier.defaultValue;
    const std::int32_t setting = raw ? options.rawBase : options.modifier;
    const std::string rule_from = manifest != nullptr &&
                                          !line.Has(raw ? kRawBaseOption : kModifierOption) &&
                                          std::to_string(setting) != own_setting
                                      ? manifest->path
                                      : "";
    HeightsOfBlocks every_block(blocks, grid);
    settings.refusal = [&](blocks::BlockBytes bytes) {
        return RefusalOf(bytes, options, every_block, rule_from);
    };
    const MosaicOutput out = OutputOf(output, options, manifest);
    OutputWriter writer(output, ForFile(output, [&] {
                            return OpenMosaicWriter(out, grid.mapWidth, grid.mapHeight);
                        }));

    blocks::CommandProgress progress_line(streams.messages, streams.terminalUnderstandsEscapes,
                                          streams.messagesOnTerminal && !options.quiet);
    blocks::MosaicProgress progress;
    if (progress_line.Shown()) {
        progress = [&progress_line](const blocks::MosaicCounts& counts) {
            progress_line.ShowBlocks(counts.blocksWritten, counts.blocksTotal, counts.seconds);
        };
    }
    const blocks::MosaicCounts counts = blocks::RunMosaicJobs(settings, writer, progress);
    writer.Finish();
    WriteMosaicSideFiles(out);
    progress_line.End();
    if (options.quiet)
        return;
    NoteHeaders(counts, streams);
    std::string summary = blocks::SummaryLine(counts.blocksRead, 0, counts.seconds);
    if (counts.blocksFilled > 0)
        summary += ", " + std::to_string(counts.blocksFilled) + " filled";
    streams.messages << summary << "\n" << std::flush;
    if (manifest != nullptr) {
        const bool georeferenced =
            manifest->manifest.georeference.transform.has_value() && out.kind != MapKind::Raw;
        const std::string taken =
            ManifestSettingsText(line, manifest->manifest, own_grid, options.values,
                                 options.kind == MapKind::Raw, options.heights, georeferenced);
        if (!taken.empty())
            WriteNote(streams.messages, manifest->path, messages::ManifestUsed(taken));
    }
}

}  // namespace

const Command& MosaicCommand() {
    static const Command kCommand{
        "mosaic",
        {"INDIR", "OUTPUT"},
        {
            {kName,
             "the block files' names within INDIR, as tiles makes them (default\n"
             "\"{default}\"; \"{y}/{x}.conv\" looks in folders)"},
            {kRule, "the rule that gives the blocks' heights back (default {default})"},
            {kRawBase, "the raw rule's base (default {default})"},
            {kModifier, "the picture rule's height modifier (default {default})"},
            {kMapLayout,
             "a raw OUTPUT's order: rows - sample y × WIDTH + x (row y = 0 first);\n"
             "columns - sample x × HEIGHT + y (column x = 0 first); refused for pictures"},
            {kOutputFormat},
            {kMapSize,
             "the map's width and height: a smaller size cuts the right and bottom\n"
             "blocks (the way back of tiles --edge crop or pad), a larger one leaves\n"
             "room for --fill"},
            {kFill,
             "the sample (raw rule, 0..65535) or level (picture rule, 0..255) of every\n"
             "cell of a block without a file (nodata in heights)"},
            {kManifest, "the blocks' manifest, when it is not in INDIR"},
            {kUnscale,
             "a Float32 GeoTIFF of heights, through the manifest's scale (the default\n"
             "for a GeoTIFF when the manifest holds one)"},
            {kNoUnscale, "the samples, as a UInt16 GeoTIFF, though the manifest holds a scale"},
            {kCreation,
             "a creation option of GDAL's GTiff driver for a GeoTIFF OUTPUT, over\n"
             "mosaic's own (TILED=YES, 256 × 256 tiles, COMPRESS=DEFLATE, PREDICTOR=2,\n"
             "NUM_THREADS=--jobs), as often as needed: --co COMPRESS=ZSTD,\n"
             "--co COMPRESS=NONE; a name the driver does not know fails, naming it"},
            {kJobs,
             "blocks read at once, and the threads that compress a GeoTIFF (default:\n"
             "the number of cores, at most 256)"},
            {kQuiet},
        },
        "put a map back together from its blocks",
        kHelp,
        kNotes,
        RunMosaic,
    };
    return kCommand;
}

}  // namespace heightconv::cli
