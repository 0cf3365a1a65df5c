#include "cli/commands/mosaic_manifest.h"

#include <limits>

#include "blocks/name_pattern.h"
#include "cli/shared_options.h"
#include "core/conversion_rules.h"
#include "core/messages.h"

namespace heightconv::cli {

MosaicDefaults MosaicDefaultsOf(const blocks::BlockManifest* manifest_or_none) {
    MosaicDefaults defaults;
    defaults.names = kName.defaultValue;
    defaults.rule = kRawRule;
    defaults.rawBase = kRawBase.defaultValue;
    defaults.modifier = kModifier.defaultValue;
    if (manifest_or_none == nullptr)
        return defaults;
    const blocks::BlockManifest& manifest = *manifest_or_none;
    defaults.names = manifest.names;
    defaults.rule = manifest.values == CellValues::Samples ? kRawRule : kPictureRule;
    defaults.rawBase = std::to_string(manifest.rawBase);
    defaults.modifier = std::to_string(manifest.modifier);
    defaults.layout = manifest.layout;
    defaults.size = manifest.HeldSize();
    return defaults;
}

bool ReadUnscale(const CommandLine& line, const FolderManifest* found, CellValues values,
                 MapKind kind) {
    const bool raw = values == CellValues::Samples;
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
                                 const blocks::TileGrid& blocks, CellValues values, bool raw_output,
                                 const std::optional<MosaicHeights>& heights, bool georeferenced) {
    const bool raw = values == CellValues::Samples;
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
            (*from.layout == CellOrder::Rows ? kRowsLayout : kColumnsLayout));
    const auto [width, height] = manifest.HeldSize();
    if (!line.Has(kSizeOption) && (width != blocks.mapWidth || height != blocks.mapHeight))
        add("--size " + std::to_string(width) + "x" + std::to_string(height));
    if (heights) {
        add("--unscale (heights " + messages::NumberText(heights->scale.least) + " to " +
            messages::NumberText(heights->scale.greatest) +
            (heights->nodata ? ", nodata " + messages::NumberText(*heights->nodata)
                             : std::string()) +
            ")");
    }
    if (georeferenced)
        add(text.empty() ? "the source's georeferencing" : "and the source's georeferencing");
    return text;
}

}  // namespace heightconv::cli
