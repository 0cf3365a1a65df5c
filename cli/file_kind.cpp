#include "cli/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace heightconv::cli {
namespace {

constexpr std::array<std::pair<std::string_view, FileKind>, 8> kKinds{{
    {".bmp", FileKind::kBitmap},
    {".ico", FileKind::kShowOnly},
    {".emf", FileKind::kShowOnly},
    {".wmf", FileKind::kShowOnly},
    {".png", FileKind::kPng},
    {".raw", FileKind::kRaw},
    {".r16", FileKind::kRaw},
    {".bin", FileKind::kRaw},
}};

}  // namespace

std::string ExtensionOf(const std::string& path) {
    return std::filesystem::path(path).extension().string();
}

FileKind FileKindOf(const std::string& path) {
    std::string extension = ExtensionOf(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, kind] : kKinds) {
        if (extension == known)
            return kind;
    }
    return FileKind::kOther;
}

void RefuseExtension(const std::string& path, const std::string& accepted) {
    const std::string extension = ExtensionOf(path);
    const std::string named = extension.empty() ? "no extension" : "the extension " + extension;
    throw Error("Cannot use \"" + path + "\", which has " + named + ": use " + accepted);
}

}  // namespace heightconv::cli
