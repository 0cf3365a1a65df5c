#pragma once

#include "blocks/name_pattern.h"
#include "cli/command_line.h"
#include "cli/option_table.h"
#include "core/map_cells.h"
#include "core/start_settings.h"
#include "maps/gdal_map_reader.h"

// The options that more than one command takes, declared once: each command's table names
// them, with a description of its own where what they do differs (see OptionEntry).
namespace heightconv::cli {

// The rules' settings, which start as the window's do.
inline constexpr Option kModifier{
    .name = kModifierOption, .valueName = "N", .defaultValue = kDecimalText<kStartModifier>.data()};
inline constexpr Option kRawBase{
    .name = kRawBaseOption, .valueName = "N", .defaultValue = kDecimalText<kStartRawBase>.data()};
inline constexpr Option kFirstByte{
    .name = kFirstByteOption, .valueName = "TEXT", .defaultValue = kStartFirstByte};
inline constexpr Option kSecondByte{
    .name = kSecondByteOption, .valueName = "TEXT", .defaultValue = kStartSecondByte};

// The order of a block's raw file (convert, export), by default the window's, and of a whole
// map's (tiles, mosaic), which has none.
inline constexpr Option kBlockLayout{
    .name = kLayoutOption, .valueName = "columns|rows", .defaultValue = kColumnsLayout};
inline constexpr Option kMapLayout{.name = kLayoutOption, .valueName = "rows|columns"};

// The kind of the input of convert and tiles.
inline constexpr Option kInputFormat{
    .name = kFormatOption,
    .valueName = "bmp|png|raw|gdal|gdal:DRIVER",
    .help =
        "INPUT's kind, whatever its name says; gdal:DRIVER opens a raster with that\n"
        "GDAL driver only (its short name, as gdal_translate -if takes it), as\n"
        "standard input needs for a format GDAL knows by name: gdal:SRTMHGT"};

// A map's width and height (tiles, mosaic).
inline constexpr Option kMapSize{.name = kSizeOption, .valueName = "WxH"};

// How a raster's values become samples; what --scale auto takes the range of is each command's.
inline constexpr char kScaleRuleHelp[] =
    "values to samples: v becomes (v - LEAST) × 65535 / (GREATEST - LEAST),\n"
    "worked out exactly, in double precision, rounded to the nearest (ties to\n"
    "even), clamped to 0..65535 (gdal_translate -scale may round a value near\n"
    "a half the other way); auto takes the least and greatest valid value\n";
inline constexpr Option kScale{
    .name = kScaleOption, .valueName = "LEAST GREATEST", .words = 2, .oneWordValue = kAutoScale};
inline constexpr Option kBand{.name = kBandOption,
                              .valueName = "N",
                              .defaultValue = kDecimalText<maps::kDefaultBand>.data(),
                              .help = "the raster's band, counted from 1 (default {default})"};
inline constexpr Option kNodataSample{
    .name = kNodataSampleOption,
    .valueName = "N",
    .defaultValue = kDecimalText<maps::kDefaultNodataSample>.data(),
    .help =
        "the sample of a raster's nodata cells and NaN (default {default}), which\n"
        "--scale auto leaves out"};
inline constexpr Option kFillVoids{.name = kFillVoidsFlag, .words = 0};
inline constexpr Option kTrustRaster{
    .name = kTrustRasterFlag,
    .words = 0,
    .help =
        "for a raster file you trust: any GDAL driver whatever its name says, a\n"
        "VRT's raw bands and any of its local sources, no bound on the memory of a\n"
        "block. Without it, a downloaded file cannot make GDAL read other files: .tif\n"
        "and .tiff open only as GeoTIFF, .hgt as SRTM, .asc as ASCII grid, .vrt as a\n"
        "VRT whose sources are such rasters on this machine's disks; a block may take\n"
        "at most 64 MiB to decode. No raster ever reaches the network"};

// A folder of blocks: their names and their manifest (tiles, mosaic, preview).
inline constexpr Option kName{
    .name = kNameOption, .valueName = "PATTERN", .defaultValue = blocks::kDefaultNamePattern};
inline constexpr Option kManifest{.name = kManifestOption, .valueName = "PATH"};

// The runs of many blocks (tiles, mosaic).
inline constexpr Option kJobs{.name = kJobsOption, .valueName = "N"};
inline constexpr Option kQuiet{
    .name = kQuietFlag, .words = 0, .help = "nothing on stderr but errors"};

}  // namespace heightconv::cli
