#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include "blocks/block_folder.h"
#include "blocks/mosaic_jobs.h"
#include "blocks/tile_progress.h"
#include "cli/command_table.h"
#include "cli/commands/rules_back.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/messages.h"
#include "maps/gdal_writer.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli mosaic INDIR OUTPUT [OPTIONS]

Puts a map back together from its blocks, the way back of "tiles": reads the conversion files in
INDIR named by --name (other files are ignored) and writes one map in which block (bx, by)
holds the cells (bx × 256 + x, by × 256 + y). The map is (greatest bx + 1) × 256 by
(greatest by + 1) × 256 cells, or --size. "heightconv-cli tiles OUTPUT DIR" with the same
settings gives INDIR's files back byte for byte.
  --rule raw (the default): every upper height becomes the sample export writes, height
  B + 8q becoming q × 64 (65,504 for q = 1,024), B being --raw-base. OUTPUT by its extension:
    .png            a 16-bit grey picture
    .tif .tiff      a UInt16 GeoTIFF (256 × 256 tiles, DEFLATE), written through GDAL
    .raw .r16 .bin  WIDTH × HEIGHT little-endian samples in --layout's order (required)
  --rule picture: every upper height becomes the level 256 + height / modifier, which must be
  a whole level 0..255. OUTPUT: .png 8-bit grey; .bmp 8-bit with a grey palette; .tif .tiff a
  Byte GeoTIFF.
A block the rule cannot give back fails, naming its cell and a base or modifier that would, as
export does; a missing block fails, naming the first missing ones, unless --fill; a file that is
not a conversion file fails, naming it. A note on stderr gives the --first-byte and
--second-byte of blocks whose header tiles would not make by default.

The map is put together 256 rows at a time, the blocks of each read in parallel while the rows
before them are written, so memory does not grow with the map's height (a raw file in columns
is written in place, a piece of each column at a time). OUTPUT is written beside its name and
renamed when whole; it may not be one of its own blocks (also through a link). On a terminal, stderr shows the blocks done, MB/s and the time left; a
summary line ends the run.

Options:
  --name PATTERN     the block files' names within INDIR, as tiles makes them (default
                     "{x}_{y}.conv"; "{y}/{x}.conv" looks in folders)
  --rule raw|picture the rule that gives the blocks' heights back (default raw)
  --raw-base N       the raw rule's base (default -8192)
  --modifier N       the picture rule's height modifier (default 18)
  --layout rows|columns
                     a raw OUTPUT's order: rows - sample y × WIDTH + x (row y = 0 first);
                     columns - sample x × HEIGHT + y (column x = 0 first); refused for pictures
  --size WxH         the map's width and height: a smaller size cuts the right and bottom
                     blocks (the way back of tiles --edge crop or pad), a larger one leaves
                     room for --fill
  --fill N           the sample (raw rule, 0..65535) or level (picture rule, 0..255) of every
                     cell of a block without a file
  --jobs N           blocks read at once (default: the number of cores, at most 256)
  --quiet            nothing on stderr but errors

Examples: heightconv-cli mosaic blocks world.r16 --layout rows
          heightconv-cli mosaic blocks world.png --rule picture --modifier 20
          heightconv-cli mosaic blocks world.tif --size 4000x3000 --fill 0
)";

constexpr char kDefaultNamePattern[] = "{x}_{y}.conv";
constexpr char kRawRule[] = "raw";
constexpr char kPictureRule[] = "picture";
constexpr std::int64_t kLargestSample = 65535;
constexpr std::int64_t kLargestLevel = 255;
// The first missing blocks a failure names.
constexpr int kMissingBlocksNamed = 3;

constexpr char kRawRuleOutputs[] =
    ".png, .tif, .tiff, .raw, .r16 or .bin (.bmp with --rule picture)";
constexpr char kPictureRuleOutputs[] = ".png, .bmp, .tif or .tiff (.raw with --rule raw)";

enum class MapKind { Png, GeoTiff, Raw, Bitmap, Other };

MapKind MapKindOf(const std::string& path) {
    switch (FileKindOf(path)) {
        case FileKind::Png:
            return MapKind::Png;
        case FileKind::Raw:
            return MapKind::Raw;
        case FileKind::Bitmap:
            return MapKind::Bitmap;
        default:
            break;
    }
    std::string extension = ExtensionOf(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tif" || extension == ".tiff" ? MapKind::GeoTiff : MapKind::Other;
}

// A writer whose failures are failures of OUTPUT, as the user named it.
class OutputWriter : public maps::MapWriter {
  public:
    OutputWriter(std::string output, std::unique_ptr<maps::MapWriter> writer)
        : output_(std::move(output)), writer_(std::move(writer)) {}
    bool WantsColumns() const override { return writer_->WantsColumns(); }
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

struct MosaicOptions {
    bool raw = true;
    MapKind kind = MapKind::Other;
    std::int32_t rawBase = 0;
    std::int32_t modifier = 0;
    SampleOrder order = SampleOrder::Rows;
    std::optional<std::pair<int, int>> size;
    std::optional<std::uint16_t> fill;
    int jobs = 1;
    bool quiet = false;
};

// Every option checked before anything is read.
MosaicOptions ReadMosaicOptions(const CommandLine& line, const std::string& output) {
    MosaicOptions options;
    options.raw =
        ReadChoiceOption(line, kRuleOption, {kRawRule, kPictureRule}, kRawRule) == kRawRule;
    options.kind = MapKindOf(output);
    const bool accepted =
        options.raw ? options.kind != MapKind::Bitmap : options.kind != MapKind::Raw;
    if (options.kind == MapKind::Other || !accepted) {
        throw FileFailure(
            output, messages::UnusableOutputExtension(
                        ExtensionOf(output), options.raw ? kRawRuleOutputs : kPictureRuleOutputs));
    }
    if (options.raw && line.Has(kModifierOption))
        RefuseOptionValue(line, kModifierOption,
                          "is for --rule picture; the raw rule takes --raw-base");
    if (!options.raw && line.Has(kRawBaseOption))
        RefuseOptionValue(line, kRawBaseOption,
                          "is for the raw rule; --rule picture takes --modifier");
    options.rawBase = ReadIntegerOption(line, kRawBaseOption, kDefaultRawBase);
    options.modifier = ReadIntegerOption(line, kModifierOption, kDefaultModifier);
    if (options.kind == MapKind::Raw) {
        if (!line.Has(kLayoutOption)) {
            throw UsageError(
                "A raw OUTPUT needs --layout rows|columns: the file says nothing of its order",
                line.command);
        }
        options.order = ReadLayoutOption(line);
    } else if (line.Has(kLayoutOption)) {
        RefuseOptionValue(line, kLayoutOption,
                          "is for raw files only: a picture has its own order");
    }
    if (line.Has(kSizeOption))
        options.size = ReadSizeOption(line, kSizeOption, blocks::kLargestMapSide);
    if (line.Has(kFillOption)) {
        options.fill = static_cast<std::uint16_t>(
            ReadCountOption(line, kFillOption, 0, options.raw ? kLargestSample : kLargestLevel));
    }
    options.jobs = ReadJobsOption(line);
    options.quiet = line.Has(kQuietFlag);
    return options;
}

std::unique_ptr<maps::MapWriter> OpenWriter(const std::string& output, const MosaicOptions& options,
                                            const blocks::TileGrid& grid) {
    const int width = grid.mapWidth;
    const int height = grid.mapHeight;
    return ForFile(output, [&]() -> std::unique_ptr<maps::MapWriter> {
        switch (options.kind) {
            case MapKind::Raw:
                return maps::OpenRawMapWriter(output, width, height,
                                              options.order == SampleOrder::Columns);
            case MapKind::Bitmap:
                return maps::OpenBitmapMapWriter(output, width, height);
            case MapKind::GeoTiff:
                return maps::OpenGeoTiffMapWriter(output, width, height, options.raw, options.jobs);
            default:
                return maps::OpenPngMapWriter(output, width, height, options.raw);
        }
    });
}

// The words of export's refusal, for a block that the rule cannot give back.
std::string RefusalOf(blocks::BlockBytes bytes, const MosaicOptions& options) {
    auto store = std::make_unique<HeightStore>();
    try {
        ParseConversionFile(bytes, *store);
        if (options.raw)
            CheckRawRuleBack(*store, options.rawBase);
        else
            CheckPictureRuleBack(*store, options.modifier);
    } catch (const Error& error) {
        return error.what();
    }
    return messages::kUnknownFailure;
}

void NoteHeaders(const blocks::MosaicCounts& counts, const CommandStreams& streams) {
    const std::uint16_t usual_first_word = BuildHeader(kDefaultFirstByte, kDefaultSecondByte)[0];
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
    struct stat output_info {};
    if (output == kStandardStream || ::stat(output.c_str(), &output_info) != 0)
        return;
    for (const blocks::BlockFile& block : blocks.Files()) {
        struct stat block_info {};
        if (::stat(block.path.c_str(), &block_info) == 0 &&
            block_info.st_dev == output_info.st_dev && block_info.st_ino == output_info.st_ino)
            throw FileFailure(output, messages::OutputIsBlock(block.path));
    }
}

void RunMosaic(const CommandLine& line, const CommandStreams& streams) {
    const std::string& folder = line.operands[0];
    const std::string& output = line.operands[1];
    const MosaicOptions options = ReadMosaicOptions(line, output);
    const std::string pattern_text = line.Option(kNameOption, kDefaultNamePattern);
    const blocks::NamePattern pattern = ReadNamePatternOption(line, kDefaultNamePattern);

    const blocks::BlockFolder blocks =
        ForFile(folder, [&] { return blocks::BlockFolder::List(folder, pattern); });
    if (blocks.Files().empty())
        throw FileFailure(folder, messages::NoBlockFiles(pattern_text));
    RefuseOutputOverBlock(blocks, output);
    const blocks::TileGrid grid = blocks.Grid(options.size);
    RefuseNamesNotApart(line, pattern, grid.columns, grid.rows);
    const auto [missing, first_missing] = blocks.Missing(grid, pattern, kMissingBlocksNamed);
    if (missing > 0 && !options.fill)
        throw FileFailure(folder,
                          messages::MissingBlocks(missing, grid.BlockCount(), first_missing));

    const blocks::HeightsBack back = options.raw
                                         ? blocks::HeightsBack::RawRule(options.rawBase)
                                         : blocks::HeightsBack::PictureRule(options.modifier);
    blocks::MosaicSettings settings;
    settings.grid = grid;
    settings.blocks = &blocks;
    settings.back = &back;
    settings.fill = options.fill;
    settings.jobs = options.jobs;
    settings.refusal = [&options](blocks::BlockBytes bytes) { return RefusalOf(bytes, options); };
    OutputWriter writer(output, OpenWriter(output, options, grid));

    const bool shows_progress = streams.messagesOnTerminal && !options.quiet;
    blocks::ProgressDisplay display(streams.messages, streams.terminalUnderstandsEscapes);
    blocks::MosaicProgress progress;
    if (shows_progress) {
        progress = [&display](const blocks::MosaicCounts& counts) {
            display.Show(blocks::ProgressLine(counts.blocksRead + counts.blocksFilled,
                                              counts.blocksTotal, counts.seconds));
        };
    }
    blocks::MosaicCounts counts;
    try {
        counts = blocks::RunMosaicJobs(settings, writer, progress);
        writer.Finish();
    } catch (...) {
        if (shows_progress)
            display.Clear();
        throw;
    }
    if (shows_progress)
        display.Clear();
    if (options.quiet)
        return;
    NoteHeaders(counts, streams);
    std::string summary = blocks::SummaryLine(counts.blocksRead, 0, counts.seconds);
    if (counts.blocksFilled > 0)
        summary += ", " + std::to_string(counts.blocksFilled) + " filled";
    streams.messages << summary << "\n" << std::flush;
}

}  // namespace

const Command& MosaicCommand() {
    static const Command kCommand{
        "mosaic",
        {"INDIR", "OUTPUT"},
        {kNameOption, kRuleOption, kRawBaseOption, kModifierOption, kLayoutOption, kSizeOption,
         kFillOption, kJobsOption},
        {kQuietFlag},
        "put a map back together from its blocks",
        kHelp,
        RunMosaic,
    };
    return kCommand;
}

}  // namespace heightconv::cli
