#include "cli/commands/tiles_manifest.h"

#include "cli/option_values.h"
#include "core/conversion_rules.h"

namespace heightconv::cli {
namespace {

constexpr char kProgram[] = "heightconv-cli " HEIGHTCONV_VERSION;

}  // namespace

blocks::BlockManifest ManifestOfTiles(const CommandLine& line, FileKind kind,
                                      const InputOperand& input, const maps::MapReader& map,
                                      const blocks::TileJobSettings& settings,
                                      blocks::EdgePolicy edge, const maps::RasterChoices& choices) {
    blocks::BlockManifest manifest;
    manifest.program = kProgram;
    manifest.mapWidth = map.Width();
    manifest.mapHeight = map.Height();
    manifest.columns = settings.grid.columns;
    manifest.rows = settings.grid.rows;
    manifest.names = line.Option(kNameOption, blocks::kDefaultNamePattern);
    manifest.values = map.Values();
    manifest.modifier = settings.modifier;
    manifest.rawBase = settings.rawBase;
    const HeaderBytes bytes = SplitHeaderWord(settings.header[0]);
    manifest.firstByte = bytes.first;
    manifest.secondByte = bytes.second;
    if (kind == FileKind::Raw)
        manifest.layout = ReadLayoutOption(line);
    manifest.edge = edge;
    if (const std::optional<maps::SampleScale> scale = map.Scale()) {
        manifest.scale = blocks::ManifestScale{scale->least, scale->greatest,
                                               choices.scale.mode == maps::ScaleMode::Auto};
    }
    if (const auto* raster = dynamic_cast<const maps::RasterMapReader*>(&map)) {
        manifest.band = choices.band;
        manifest.nodata = raster->DeclaredNodata();
        manifest.nodataSample = choices.nodataSample.value_or(0);
        if (choices.fillVoids)
            manifest.voidFillDistance = maps::kVoidFillDistance;
        manifest.georeference = raster->Georeferencing();
    }
    manifest.input = blocks::DescribeInput(input.Name(), input.Path(), !input.IsStandardInput());
    return manifest;
}

std::string ManifestPathOfTiles(const CommandLine& line, const std::string& folder) {
    return line.Option(kManifestOption, folder + "/" + blocks::kManifestName);
}

}  // namespace heightconv::cli
