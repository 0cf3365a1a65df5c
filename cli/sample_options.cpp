#include "cli/sample_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/option_values.h"
#include "core/map_cells.h"

namespace heightconv::cli {
namespace {

// A decimal number, as "12", "-0.5" or "1e3" (a leading "+" too), finite.
bool ReadNumber(std::string_view text, double& value) {
    // from_chars itself takes no leading plus.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts 'inf' and 'nan', which the last test turns away.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(value);
}

maps::ScaleChoice ReadScale(const CommandLine& line) {
    const std::string text = line.Option(kScaleOption, "");
    if (text == kAutoScale)
        return {maps::ScaleMode::Auto, {}};
    const std::size_t space = text.find(' ');
    maps::SampleScale scale;
    const std::string_view view(text);
    if (space == std::string::npos || !ReadNumber(view.substr(0, space), scale.least) ||
        !ReadNumber(view.substr(space + 1), scale.greatest)) {
        RefuseOptionValue(line, kScaleOption,
                          "takes two numbers, LEAST GREATEST, or auto, not '" + text + "'");
    }
    if (!(scale.least < scale.greatest)) {
        RefuseOptionValue(line, kScaleOption,
                          "takes LEAST below GREATEST (LEAST becomes sample 0, GREATEST 65535), "
                          "not '" +
                              text + "'");
    }
    return {maps::ScaleMode::Given, scale};
}

}  // namespace

maps::RasterChoices ReadSampleOptions(const CommandLine& line, FileKind kind) {
    maps::RasterChoices choices;
    if (kind != FileKind::Raster) {
        for (const char* name :
             {kBandOption, kNodataSampleOption, kFillVoidsFlag, kTrustRasterFlag}) {
            if (line.Has(name)) {
                RefuseOptionValue(line, name,
                                  "is for rasters read through GDAL (.tif, .tiff, .hgt, .asc, "
                                  ".vrt or --format gdal)");
            }
        }
    }
    if (kind == FileKind::Bitmap && line.Has(kScaleOption)) {
        RefuseOptionValue(line, kScaleOption,
                          "is for samples and elevations: a bitmap holds picture levels");
    }
    if (kind == FileKind::Raster)
        choices.driver = GdalDriverOption(line);
    if (line.Has(kScaleOption))
        choices.scale = ReadScale(line);
    // --format gdal names a raster whatever its extension, so the extension's driver is no rule.
    choices.trust.anyLocalDriver = line.Has(kFormatOption);
    choices.trust.trusted = line.Has(kTrustRasterFlag);
    if (line.Has(kBandOption))
        choices.band = static_cast<int>(ReadCountOption(line, kBandOption, 1, maps::kMostBands));
    if (line.Has(kNodataSampleOption)) {
        choices.nodataSample = static_cast<std::uint16_t>(
            ReadCountOption(line, kNodataSampleOption, 0, kLargestSample));
    }
    choices.fillVoids = line.Has(kFillVoidsFlag);
    return choices;
}

}  // namespace heightconv::cli
