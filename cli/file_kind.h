#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace heightconv::cli {

// What a file holds, as its extension (in any case) or --format says.
enum class FileKind {
    Bitmap,    // .bmp: sampled into picture levels
    ShowOnly,  // .ico, .emf, .wmf: pictures the window can show but not sample
    Png,       // .png: picture levels when 8-bit, raw samples when 16-bit grey
    Raw,       // .raw, .r16, .bin: little-endian 16-bit samples
    Raster,    // .tif, .tiff, .hgt, .asc, .vrt, or anything GDAL opens with --format gdal
    Other,
};

FileKind FileKindOf(const std::string& path);

// The extension as the user wrote it, with its dot ("" when there is none).
std::string ExtensionOf(const std::string& path);

// The kind of the file `operand` names: --format when given (one of `formats`, or gdal:DRIVER
// where `formats` holds gdal; a usage error otherwise), else its extension. Standard input or,
// for an `output`, standard output ("-") has none, so it needs --format.
FileKind KindOfOperand(const CommandLine& line, const std::string& operand,
                       std::initializer_list<std::string_view> formats, bool output = false);

// What has an order of its own, which --layout cannot change: "a raster" or "a picture".
std::string_view OwnerOfOrder(FileKind kind);

// The FileFailure for a file of the wrong kind: names its extension and the accepted ones.
[[noreturn]] void RefuseExtension(const std::string& path, const std::string& accepted);

inline constexpr char kBitmapFormat[] = "bmp";
inline constexpr char kPngFormat[] = "png";
inline constexpr char kRawFormat[] = "raw";
inline constexpr char kGdalFormat[] = "gdal";
// "gdal:DRIVER": a raster opened by that one of GDAL's drivers only (its short name, as
// gdal_translate's -if takes it), which also names standard input for a driver that knows its
// files by their names.
inline constexpr char kGdalDriverFormatPrefix[] = "gdal:";

// The driver of --format gdal:DRIVER, or "" when --format names none. A usage error for a
// name that is no driver's short name.
std::string GdalDriverOption(const CommandLine& line);

inline constexpr char kConvertInputs[] =
    ".bmp, .png, .raw, .r16, .bin, .tif, .tiff, .hgt, .asc or .vrt";
inline constexpr char kListingInputs[] = ".bmp or an 8-bit .png";
inline constexpr char kExportOutputs[] = ".png, .raw, .r16 or .bin";

}  // namespace heightconv::cli
