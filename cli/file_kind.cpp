#include "cli/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>

#include "cli/cli_messages.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"

namespace heightconv::cli {
namespace {

constexpr std::array<std::pair<std::string_view, FileKind>, 13> kKinds{{
    {".bmp", FileKind::Bitmap},
    {".ico", FileKind::ShowOnly},
    {".emf", FileKind::ShowOnly},
    {".wmf", FileKind::ShowOnly},
    {".png", FileKind::Png},
    {".raw", FileKind::Raw},
    {".r16", FileKind::Raw},
    {".bin", FileKind::Raw},
    {".tif", FileKind::Raster},
    {".tiff", FileKind::Raster},
    {".hgt", FileKind::Raster},
    {".asc", FileKind::Raster},
    {".vrt", FileKind::Raster},
}};

}  // namespace

std::string ExtensionOf(const std::string& path) {
    return PathText(PathOf(path).extension());
}

FileKind FileKindOf(const std::string& path) {
    std::string extension = ExtensionOf(path);
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, kind] : kKinds) {
        if (extension == known)
            return kind;
    }
    return FileKind::Other;
}

std::string GdalDriverOption(const CommandLine& line) {
    const std::string format = line.Option(kFormatOption, "");
    if (!format.starts_with(kGdalDriverFormatPrefix))
        return "";
    const std::string driver = format.substr(std::string_view(kGdalDriverFormatPrefix).size());
    // GDAL's short names: letters, digits, "_" and "-" (GTiff, SRTMHGT, netCDF, ESRI_Shapefile).
    const bool named = !driver.empty() && std::all_of(driver.begin(), driver.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
    if (!named) {
        RefuseOptionValue(line, kFormatOption,
                          "takes gdal:DRIVER with the short name of one of GDAL's drivers, as "
                          "gdalinfo --formats lists them, such as gdal:SRTMHGT, not '" +
                              format + "'");
    }
    return driver;
}

FileKind KindOfOperand(const CommandLine& line, const std::string& operand,
                       std::initializer_list<std::string_view> formats, bool output) {
    const bool takes_gdal =
        std::find(formats.begin(), formats.end(), std::string_view(kGdalFormat)) != formats.end();
    if (takes_gdal && line.Option(kFormatOption, "").starts_with(kGdalDriverFormatPrefix)) {
        GdalDriverOption(line);
        return FileKind::Raster;
    }
    if (line.Has(kFormatOption)) {
        const std::string format = ReadChoiceOption(line, kFormatOption, formats, "");
        return format == kGdalFormat ? FileKind::Raster : FileKindOf("file." + format);
    }
    if (operand != kStandardStream)
        return FileKindOf(operand);
    std::string listed;
    for (const std::string_view format : formats)
        listed += (listed.empty() ? "" : "|") + std::string(format);
    throw UsageError(std::string(output ? "Standard output" : "Standard input") +
                         " has no name that tells its kind: give --format " + listed,
                     line.command);
}

std::string_view OwnerOfOrder(FileKind kind) {
    return kind == FileKind::Raster ? "a raster" : "a picture";
}

void RefuseExtension(const std::string& path, const std::string& accepted) {
    throw FileFailure(
        path, messages::UnusableExtension(ExtensionOf(path), accepted) + messages::kNameTheKind);
}

}  // namespace heightconv::cli
