#include "cli/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>

#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "core/messages.h"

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
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, kind] : kKinds) {
        if (extension == known)
            return kind;
    }
    return FileKind::Other;
}

FileKind KindOfOperand(const CommandLine& line, const std::string& operand,
                       std::initializer_list<std::string_view> formats) {
    if (line.Has(kFormatOption)) {
        const std::string format = ReadChoiceOption(line, kFormatOption, formats, "");
        return format == kGdalFormat ? FileKind::Raster : FileKindOf("file." + format);
    }
    if (operand != kStandardStream)
        return FileKindOf(operand);
    std::string listed;
    for (const std::string_view format : formats)
        listed += (listed.empty() ? "" : "|") + std::string(format);
    throw UsageError("Standard input has no name that tells its kind: give --format " + listed,
                     line.command);
}

void RefuseExtension(const std::string& path, const std::string& accepted) {
    throw FileFailure(path, messages::UnusableExtension(ExtensionOf(path), accepted));
}

}  // namespace heightconv::cli
