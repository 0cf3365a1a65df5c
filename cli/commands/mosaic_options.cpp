#include "cli/commands/mosaic_options.h"

#include "blocks/tile_grid.h"
#include "cli/cli_messages.h"
#include "cli/commands/mosaic_manifest.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/shared_options.h"
#include "core/conversion_rules.h"
#include "core/error.h"

namespace heightconv::cli {
namespace {

constexpr char kGeoTiffFormat[] = "tif";

constexpr char kRawRuleOutputs[] =
    ".png, .tif, .tiff, .raw, .r16 or .bin (.bmp with --rule picture)";
constexpr char kPictureRuleOutputs[] = ".png, .bmp, .tif or .tiff (.raw with --rule raw)";

// OUTPUT's kind by --format, which a rule may not take.
MapKind FormatKind(const CommandLine& line, CellValues values) {
    const bool raw = values == CellValues::Samples;
    const std::string format = ReadChoiceOption(
        line, kFormatOption, {kPngFormat, kGeoTiffFormat, kRawFormat, kBitmapFormat}, "");
    if (raw && format == kBitmapFormat)
        RefuseOptionValue(line, kFormatOption,
                          "bmp is for --rule picture: the raw rule writes samples");
    if (!raw && format == kRawFormat)
        RefuseOptionValue(line, kFormatOption,
                          "raw is for the raw rule: --rule picture writes levels");
    return format == kPngFormat       ? MapKind::Png
           : format == kGeoTiffFormat ? MapKind::GeoTiff
           : format == kRawFormat     ? MapKind::Raw
                                      : MapKind::Bitmap;
}

// Standard output is written front to back: a PNG, or raw samples in rows.
void RefuseUnstreamableOutput(const CommandLine& line, const MosaicOptions& options) {
    const bool columns = options.kind == MapKind::Raw && options.order == CellOrder::Columns;
    if (options.kind == MapKind::Png || (options.kind == MapKind::Raw && !columns))
        return;
    const std::string what = columns ? "raw with --layout columns" : line.Option(kFormatOption, "");
    RefuseOptionValue(line, kFormatOption,
                      what +
                          " cannot go to standard output, which is written front to back: give "
                          "a file, or --format png, or raw with --layout rows");
}

}  // namespace

MosaicOptions ReadMosaicOptions(const CommandLine& line, const std::string& output,
                                const FolderManifest* found) {
    const MosaicDefaults defaults = MosaicDefaultsOf(found ? &found->manifest : nullptr);
    MosaicOptions options;
    options.names = line.Option(kNameOption, defaults.names);
    options.values =
        ReadChoiceOption(line, kRuleOption, {kRawRule, kPictureRule}, defaults.rule) == kRawRule
            ? CellValues::Samples
            : CellValues::Levels;
    const bool raw = options.values == CellValues::Samples;
    if (output == kStandardStream && !line.Has(kFormatOption)) {
        throw UsageError(
            "Standard output has no name that tells its kind: give --format "
            "png|tif|raw|bmp",
            line.command);
    }
    options.kind = line.Has(kFormatOption) ? FormatKind(line, options.values) : MapKindOf(output);
    const bool accepted = raw ? options.kind != MapKind::Bitmap : options.kind != MapKind::Raw;
    if (options.kind == MapKind::Other || !accepted) {
        throw FileFailure(
            output, messages::UnusableOutputExtension(ExtensionOf(output),
                                                      raw ? kRawRuleOutputs : kPictureRuleOutputs));
    }
    if (raw && line.Has(kModifierOption))
        RefuseOptionValue(line, kModifierOption,
                          "is for --rule picture; the raw rule takes --raw-base");
    if (!raw && line.Has(kRawBaseOption))
        RefuseOptionValue(line, kRawBaseOption,
                          "is for the raw rule; --rule picture takes --modifier");
    options.rawBase = ReadIntegerOption(line, kRawBaseOption, defaults.rawBase);
    options.modifier = ReadIntegerOption(line, kModifierOption, defaults.modifier);
    if (options.kind == MapKind::Raw && !line.Has(kLayoutOption) && defaults.layout) {
        options.order = *defaults.layout;
    } else if (options.kind == MapKind::Raw) {
        if (!line.Has(kLayoutOption)) {
            throw UsageError(
                "A raw OUTPUT needs --layout rows|columns: the file says nothing of its order",
                line.command);
        }
        options.order = ReadLayoutOption(line);
    } else if (line.Has(kLayoutOption)) {
        RefuseOptionValue(
            line, kLayoutOption,
            "is for raw files only: " +
                std::string(OwnerOfOrder(options.kind == MapKind::GeoTiff ? FileKind::Raster
                                                                          : FileKind::Png)) +
                " has its own order");
    }
    if (output == kStandardStream)
        RefuseUnstreamableOutput(line, options);
    options.size = defaults.size;
    if (line.Has(kSizeOption))
        options.size = ReadSizeOption(line, kSizeOption, blocks::kLargestMapSide);
    if (line.Has(kFillOption)) {
        options.fill = static_cast<std::uint16_t>(
            ReadCountOption(line, kFillOption, 0, raw ? kLargestSample : kLargestLevel));
    }
    options.jobs = ReadJobsOption(line);
    if (line.Has(kCreationOption) && options.kind != MapKind::GeoTiff)
        RefuseOptionValue(line, kCreationOption, "is for a GeoTIFF OUTPUT (.tif, --format tif)");
    options.creationOptions = ReadCreationOptions(line);
    options.quiet = line.Has(kQuietFlag);
    RefuseOutputWithoutFolder(output);
    if (ReadUnscale(line, found, options.values, options.kind))
        options.heights = HeightsOf(found->manifest, options.fill.has_value());
    return options;
}

MosaicOutput OutputOf(const std::string& output, const MosaicOptions& options,
                      const FolderManifest* found) {
    MosaicOutput out;
    out.path = output;
    out.kind = options.kind;
    out.values = options.values;
    out.order = options.order;
    out.threads = options.jobs;
    out.creationOptions = options.creationOptions;
    if (found != nullptr)
        out.georeference = found->manifest.georeference;
    out.heights = options.heights;
    return out;
}

}  // namespace heightconv::cli
