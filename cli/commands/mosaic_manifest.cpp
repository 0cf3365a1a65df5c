#include "cli/commands/mosaic_manifest.h"

#include <array>
#include <charconv>
#include <limits>

#include "blocks/name_pattern.h"
#include "core/conversion_rules.h"

namespace heightconv::cli {
namespace {

std::string NumberText(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

}  // namespace

MosaicDefaults MosaicDefaultsOf(const blocks::BlockManifest* manifest_or_none) {
    MosaicDefaults defaults{blocks::kDefaultNamePattern,
                            kRawRule,
                            kDefaultRawBase,
                            kDefaultModifier,
                            std::nullopt,
                            std::nullopt};
    if (manifest_or_none == nullptr)
        return defaults;
    const blocks::BlockManifest& manifest = *manifest_or_none;
    defaults.names = manifest.names;
    defaults.rule = manifest.rawRule ? kRawRule : kPictureRule;
    defaults.rawBase = std::to_string(manifest.rawBase);
    defaults.modifier = std::to_string(manifest.modifier);
    if (manifest.layout) {
        defaults.layout = *manifest.layout == maps::BandDirection::Rows ? SampleOrder::Rows
                                                                        : SampleOrder::Columns;
    }
    defaults.size = manifest.HeldSize();
    return defaults;
}

bool ReadUnscale(const CommandLine& line, const FolderManifest* found, bool raw, MapKind kind) {
    const bool asked = line.Has(kUnscaleFlag);
    if (asked && line.Has(kNoUnscaleFlag))
        throw UsageError("Options --unscale and --no-unscale go apart", line.command);
    const bool has_scale = found != nullptr && found->manifest.scale.has_value();
    if (!asked)
        return has_scale && raw && kind == MapKind::GeoTiff && !line.Has(kNoUnscaleFlag);
    if (!has_scale) {
        RefuseOptionValue(line, kUnscaleFlag,
                          "needs the manifest of blocks that tiles made with --scale: it holds "
                          "the scale to undo");
    }
    if (!raw)
        RefuseOptionValue(line, kUnscaleFlag, "is for the raw rule's samples");
    if (kind != MapKind::GeoTiff)
        RefuseOptionValue(line, kUnscaleFlag, "writes a Float32 GeoTIFF: OUTPUT .tif or .tiff");
    return true;
}

MosaicHeights HeightsOf(const blocks::BlockManifest& manifest, bool fills) {
    MosaicHeights heights;
    heights.scale = {manifest.scale->least, manifest.scale->greatest};
    if (manifest.nodata) {
        heights.nodata = NodataOfFloatCells(*manifest.nodata);
        // Filled voids left (almost) no nodata cell: the sample is a height then.
        if (manifest.nodataSample && !manifest.voidFillDistance) {
            heights.nodataSample =
                RawSampleForQuotient(RawQuotientOfSample(*manifest.nodataSample));
        }
    } else if (fills) {
        heights.nodata = std::numeric_limits<double>::quiet_NaN();
    }
    return heights;
}

std::string ManifestSettingsText(const CommandLine& line, const blocks::BlockManifest& manifest,
                                 const blocks::TileGrid& blocks, bool raw, bool raw_output,
                                 const std::optional<MosaicHeights>& heights, bool georeferenced) {
    const MosaicDefaults own = MosaicDefaultsOf(nullptr);
    const MosaicDefaults from = MosaicDefaultsOf(&manifest);
    std::string text;
    const auto add = [&text](const std::string& setting) {
        text += (text.empty() ? "" : " ") + setting;
    };
    if (!line.Has(kNameOption) && from.names != own.names)
        add("--name '" + from.names + "'");
    if (!line.Has(kRuleOption) && from.rule != own.rule)
        add("--rule " + from.rule);
    if (raw && !line.Has(kRawBaseOption) && from.rawBase != own.rawBase)
        add("--raw-base " + from.rawBase);
    if (!raw && !line.Has(kModifierOption) && from.modifier != own.modifier)
        add("--modifier " + from.modifier);
    if (raw_output && from.layout && !line.Has(kLayoutOption))
        add(std::string("--layout ") +
            (*from.layout == SampleOrder::Rows ? kRowsLayout : kColumnsLayout));
    const auto [width, height] = manifest.HeldSize();
    if (!line.Has(kSizeOption) && (width != blocks.mapWidth || height != blocks.mapHeight))
        add("--size " + std::to_string(width) + "x" + std::to_string(height));
    if (heights) {
        add("--unscale (heights " + NumberText(heights->scale.least) + " to " +
            NumberText(heights->scale.greatest) +
            (heights->nodata ? ", nodata " + NumberText(*heights->nodata) : std::string()) + ")");
    }
    if (georeferenced)
        add(text.empty() ? "the source's georeferencing" : "and the source's georeferencing");
    return text;
}

}  // namespace heightconv::cli
