#include "maps/map_messages.h"

namespace heightconv::messages {
namespace {

// Bytes in whole MiB, rounded up.
std::string MebibyteText(std::int64_t bytes) {
    constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;
    return std::to_string((bytes + kMebibyte - 1) / kMebibyte) + " MiB";
}

}  // namespace

std::string PngNotValid(std::string_view detail) {
    return std::string(kPngNotValid) + " (" + std::string(detail) + ")";
}

std::string PngCannotEncode(std::string_view detail) {
    return "Cannot encode the PNG image (" + std::string(detail) + ")";
}

std::string UnusableExtension(std::string_view extension, std::string_view accepted) {
    const std::string named = extension.empty() ? "a file without an extension"
                                                : "the extension " + std::string(extension);
    return "Cannot use " + named + ": use " + std::string(accepted);
}

std::string RawMapSize(std::int64_t actual, int width, int height, std::int64_t expected) {
    return "The file holds " + std::to_string(actual) + " bytes, but a map of " +
           MapSize(width, height) + " samples of 2 bytes needs " + std::to_string(expected);
}

std::string DriverNamesOtherFiles(std::string_view driver) {
    return "GDAL's " + std::string(driver) +
           " driver reads files that its files name, which a downloaded file must not make it "
           "do";
}

std::string BitmapFileTooLarge(std::int64_t bytes, std::int64_t largest) {
    return "The bitmap would take " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(largest) + " a bitmap file can hold";
}

std::string GdalCannotWrite(std::string_view detail) {
    return "GDAL cannot write the file (" + std::string(detail) + ")";
}

std::string GdalModuleNotLoaded(std::string_view reason) {
    return "Rasters are read and written through GDAL, whose part of the program cannot be "
           "loaded: " +
           std::string(reason);
}

std::string GdalModuleOfAnotherBuild(std::string_view path, std::string_view module_version,
                                     int module_interface, std::string_view program_version,
                                     int program_interface) {
    const std::string built = module_version.empty()
                                  ? std::string("an older heightconv")
                                  : "heightconv " + std::string(module_version) + " (interface " +
                                        std::to_string(module_interface) + ")";
    return std::string(path) + " was built for " + built + ", not for this heightconv " +
           std::string(program_version) + " (interface " + std::to_string(program_interface) +
           "); install heightconv again so that the two match";
}

std::string RasterNotOpened(std::string_view reason) {
    return "GDAL cannot open it: " + std::string(reason);
}

std::string RasterNotRead(std::string_view reason) {
    return "GDAL cannot read it: " + std::string(reason);
}

std::string GdalDriverUnknown(std::string_view driver) {
    return "GDAL has no raster driver named " + std::string(driver) +
           ": gdalinfo --formats lists those it has";
}

std::string RasterInSubdatasets(std::string_view first_name) {
    return std::string(kRasterWithoutBand) +
           " of its own: GDAL opens its rasters by name, such as " + std::string(first_name);
}

std::string RasterBandMissing(int band, int band_count) {
    const std::string start = "It has no band " + std::to_string(band) + ": ";
    if (band_count == 1)
        return start + "it has one band only";
    return start + "its bands are 1 to " + std::to_string(band_count);
}

std::string RasterSizeRefused(int width, int height, int largest_side) {
    return "The raster is " + MapSize(width, height) + " cells: its sides must be 1 to " +
           std::to_string(largest_side);
}

std::string RasterValuesNotHeights(std::string_view data_type) {
    return "Its values are " + std::string(data_type) + ", complex numbers, which are no heights";
}

std::string RangeFoundIn(RangeSource source) {
    return source == RangeSource::StoredStatistics ? "GDAL's statistics stored with it say "
                                                   : "in its first 256 × 256 block, ";
}

std::string RasterNeedsScale(std::string_view data_type,
                             std::optional<std::pair<double, double>> range, RangeSource source,
                             bool single_precision) {
    const std::string start =
        "A raster of " + std::string(data_type) + " values needs a scale to make 16-bit samples: ";
    if (!range)
        return start + "every cell of its first 256 × 256 block is nodata";
    if (range->first == range->second)
        return start + RangeFoundIn(source) + "every valid cell is " +
               NumberText(range->first, single_precision);
    return start + RangeFoundIn(source) + "its values go from " +
           NumberText(range->first, single_precision) + " to " +
           NumberText(range->second, single_precision);
}

std::string AutoScaleOfOneValue(double value, bool single_precision) {
    return "Every valid cell is " + NumberText(value, single_precision) +
           ", so no range of its values is found";
}

std::string RasterOfAnotherKind(std::string_view kind, std::string_view extension,
                                std::string_view driver) {
    return " (GDAL finds a " + std::string(kind) + " file, but a name ending in " +
           std::string(extension) + " is read only by GDAL's " + std::string(driver) + " driver)";
}

std::string RasterBlockTooLarge(int block_width, int block_height, int bands_together,
                                std::int64_t bytes, std::int64_t most_bytes) {
    const std::string bands =
        bands_together > 1
            ? " of all its " + std::to_string(bands_together) +
                  " bands together (they are interleaved pixel by pixel, so one band is not read "
                  "without the others)"
            : "";
    return "Its blocks of " + MapSize(block_width, block_height) + " cells" + bands + " take " +
           MebibyteText(bytes) + " to decode, more than the " + MebibyteText(most_bytes) +
           " a raster may take";
}

std::string VrtSourceRefused(std::string_view vrt, std::string_view source,
                             std::string_view reason) {
    const std::string named =
        vrt.empty() ? "Its source " + Quoted(source)
                    : "The source " + Quoted(source) + " of its source " + Quoted(vrt);
    return named + " is refused: " + std::string(reason);
}

std::string VrtSourceExtension(std::string_view extension) {
    const std::string named = extension.empty()
                                  ? "It has no extension"
                                  : "Its extension " + std::string(extension) + " is none";
    return named +
           " of those that name the one driver a source is read with: .tif, .tiff, "
           ".hgt, .asc or .vrt";
}

std::string VrtSourceNotOpened(std::string_view driver, std::string_view reason) {
    return "GDAL's " + std::string(driver) +
           " driver, which its extension names, cannot open it: " + std::string(reason);
}

std::string VrtTooLarge(std::int64_t most_bytes) {
    return "The VRT is larger than the " + std::to_string(most_bytes) + " bytes a VRT may have";
}

std::string VrtTooDeep(int most_depth) {
    return "It is a VRT more than " + std::to_string(most_depth) + " VRTs deep";
}

std::string VrtTooManySources(int most_sources) {
    return "The VRTs name more than " + std::to_string(most_sources) + " sources";
}

}  // namespace heightconv::messages
