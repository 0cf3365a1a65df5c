/*
 * Runs the tiles command, which cuts one large map into block files. RunTiles reads the options
 * into TileJobSettings, opens the map, plans its grid, makes the output folder and lets
 * RunTileJobs do the work, with a progress line on a terminal and a summary at the end. The option
 * readers throw through Refuse when a text is unfit. Options are read before the map is opened and
 * the folder is made after both, so a refused command line leaves no new folder behind.
 */
#include <charconv>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

#include "cli/commands.h"
#include "cli/file_kind.h"
#include "cli/picture_map_reader.h"
#include "cli/raw_map_reader.h"
#include "cli/tile_jobs.h"
#include "cli/tile_progress.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/integer_text.h"
#include "core/messages.h"

namespace heightconv::cli {
namespace {

constexpr char kTilesCommand[] = "tiles";
constexpr char kDefaultNamePattern[] = "{x}_{y}.conv";
constexpr char kEdgeError[] = "error";
constexpr char kEdgeCrop[] = "crop";
constexpr char kEdgePad[] = "pad";
// A raw map's side: large enough for any terrain, small enough that no offset can overflow.
constexpr int kMaxRawSide = 1 << 20;
// Each job keeps one temporary file that a signal must be able to remove.
constexpr int kMaxJobs = 256;
constexpr std::int64_t kMaxShards = 1'000'000'000;
// Clears the rest of a terminal line after a rewritten progress line.
constexpr char kClearToEnd[] = "\033[K";

// Adds the command's name to a refusal and never returns, so the readers need no result for unfit
// text.
[[noreturn]] void Refuse(const std::string& message) {
    throw UsageError(message, kTilesCommand);
}

// A whole decimal number in first..last, or a UsageError naming the option.
std::int64_t ReadCount(std::string_view text, std::int64_t first, std::int64_t last,
                       const std::string& what) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the digits, as in '8x', counts as unfit, and so does a number too large
    // for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < first ||
        value > last) {
        Refuse(what + " takes a whole number from " + std::to_string(first) + " to " +
               std::to_string(last) + ", not '" + std::string(text) + "'");
    }
    return value;
}

// "WxH" into width and height.
std::pair<int, int> ReadMapSize(const std::string& text) {
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string::npos)
        Refuse("--size takes WIDTHxHEIGHT in samples, such as 4096x4096, not '" + text + "'");
    const std::string what = "--size's width and height";
    // Values in braces are evaluated left to right, so with both sides wrong the width is
    // reported. A second x ends up in the height text and is refused.
    return {
        static_cast<int>(ReadCount(std::string_view(text).substr(0, by), 1, kMaxRawSide, what)),
        static_cast<int>(ReadCount(std::string_view(text).substr(by + 1), 1, kMaxRawSide, what))};
}

Shard ReadShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        Refuse("--shard takes K/N with 0 <= K < N, such as 0/4, not '" + text + "'");
    Shard shard;
    // N is read first because it bounds K: '3/4' gives index 3 of 4, '4/4' is refused, and with N
    // = 1 only K = 0 remains.
    shard.count = ReadCount(std::string_view(text).substr(slash + 1), 1, kMaxShards, "--shard's N");
    shard.index =
        ReadCount(std::string_view(text).substr(0, slash), 0, shard.count - 1, "--shard's K");
    return shard;
}

EdgePolicy ReadEdge(const std::string& text) {
    if (text == kEdgeError)
        return EdgePolicy::Refuse;
    if (text == kEdgeCrop)
        return EdgePolicy::Crop;
    if (text == kEdgePad)
        return EdgePolicy::Pad;
    Refuse("--edge takes error, crop or pad, not '" + text + "'");
}

std::string ReadNamePattern(const std::string& pattern) {
    // Without {y}, blocks (3, 0) and (3, 1) would be written to one name.
    if (pattern.find("{x}") == std::string::npos || pattern.find("{y}") == std::string::npos)
        Refuse("--name needs both {x} and {y}, so that every block has a file of its own");
    if (pattern.find('/') != std::string::npos)
        Refuse("--name is a file name within OUTDIR and cannot hold '/'");
    return pattern;
}

int DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

// A raw file says neither its size nor its order, and a wrong guess transposes the map
// silently: both must be given. A picture has its own, so giving them is a mistake.
std::unique_ptr<MapReader> OpenMap(const CommandLine& line, FileKind kind) {
    const std::string& input = line.operands[0];
    const bool has_size = line.Has(kSizeOption);
    const bool has_layout = line.Has(kLayoutOption);
    if (kind != FileKind::Raw) {
        if (has_size || has_layout)
            Refuse("--size and --layout are for raw files only: a picture has its own size");
        // RunTiles lets only raw, PNG and bitmap input through, so what is not PNG here is a
        // bitmap.
        return kind == FileKind::Png ? OpenPngMap(input) : OpenBitmapMap(input);
    }
    if (!has_size || !has_layout) {
        Refuse(
            "a raw map needs --size WIDTHxHEIGHT and --layout rows|columns: the file says "
            "neither");
    }
    // The bare find relies on the test above, which has made sure that both options were given.
    const auto [width, height] = ReadMapSize(line.options.find(kSizeOption)->second);
    const std::string layout = line.options.find(kLayoutOption)->second;
    if (layout != kRowsLayout && layout != kColumnsLayout)
        Refuse("--layout takes columns or rows, not '" + layout + "'");
    return OpenRawMap(input, width, height,
                      layout == kRowsLayout ? BandDirection::Rows : BandDirection::Columns);
}

void MakeFolder(const std::string& folder) {
    std::error_code error;
    // Makes missing parents as well and does not fail on a folder that exists.
    std::filesystem::create_directories(folder, error);
    if (!error && std::filesystem::is_directory(folder, error))
        return;
    // Without an error code the path exists as something other than a folder, which ENOTDIR
    // expresses.
    const int error_number = error ? error.value() : ENOTDIR;
    throw Error(messages::CannotMakeFolder(folder, FileErrorMessage(error_number, false, folder)));
}

}  // namespace

void RunTiles(const CommandLine& line, std::ostream& messages, bool terminal) {
    const std::string& input = line.operands[0];
    TileJobSettings settings;
    settings.folder = line.operands[1];
    const FileKind kind = FileKindOf(input);
    if (kind != FileKind::Raw && kind != FileKind::Png && kind != FileKind::Bitmap)
        RefuseExtension(input, kConvertInputs);
    settings.namePattern = ReadNamePattern(line.Option(kNameOption, kDefaultNamePattern));
    const EdgePolicy edge = ReadEdge(line.Option(kEdgeOption, kEdgeError));
    // ReadCount refuses empty text, so the default is chosen here when the option is not given.
    settings.jobs =
        line.Has(kJobsOption)
            ? static_cast<int>(ReadCount(line.Option(kJobsOption, ""), 1, kMaxJobs, "--jobs"))
            : DefaultJobs();
    if (line.Has(kShardOption))
        settings.shard = ReadShard(line.Option(kShardOption, ""));
    const bool quiet = line.Has(kQuietFlag);
    settings.modifier = ReadIntegerField(line.Option(kModifierOption, kDefaultModifier));
    settings.rawBase = ReadIntegerField(line.Option(kRawBaseOption, kDefaultRawBase));
    settings.header = BuildHeader(line.Option(kFirstByteOption, kDefaultFirstByte),
                                  line.Option(kSecondByteOption, kDefaultSecondByte));

    // Opening can be costly, as an interlaced PNG is decoded whole at this point, so the cheap
    // option checks come first.
    const std::unique_ptr<MapReader> map = OpenMap(line, kind);
    settings.grid = PlanTiles(map->Width(), map->Height(), edge);
    MakeFolder(settings.folder);

    const bool shows_progress = terminal && !quiet;
    TileProgress progress;
    if (shows_progress) {
        // Each call returns to the start of the line and writes over it; without a newline the
        // flush is what makes it appear. The stream is captured by reference and outlives the
        // RunTileJobs call below.
        progress = [&messages](const TileJobCounts& counts) {
            messages << "\r" << ProgressLine(counts.blocksDone, counts.blocksTotal, counts.seconds)
                     << kClearToEnd << std::flush;
        };
    }
    TileJobCounts counts;
    try {
        counts = RunTileJobs(*map, settings, progress);
    } catch (...) {
        // Wipes the half-done progress line so that an error message can start on an empty one.
        if (shows_progress)
            messages << "\r" << kClearToEnd << std::flush;
        throw;
    }
    // No flush is needed: progress is shown only without quiet, so the summary follows and
    // flushes.
    if (shows_progress)
        messages << "\r" << kClearToEnd;
    if (!quiet)
        messages << SummaryLine(counts.blocksDone, counts.seconds) << "\n" << std::flush;
}

}  // namespace heightconv::cli
