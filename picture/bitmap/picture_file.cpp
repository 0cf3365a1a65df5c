#include "picture/bitmap/picture_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/messages.h"
#include "picture/bitmap/bmp_reader.h"
#include "picture/bitmap/byte_source.h"
#include "picture/bitmap/picture_limits.h"

namespace heightconv {
namespace {

constexpr std::array<std::pair<std::string_view, PictureFormat>, 4> kExtensions{{
    {"bmp", PictureFormat::Bitmap},
    {"ico", PictureFormat::Icon},
    {"emf", PictureFormat::Metafile},
    {"wmf", PictureFormat::Metafile},
}};

// ASCII letters in any case; every other byte only as itself, whatever the locale.
bool SameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<PictureFormat> PictureFormatForExtension(std::string_view extension) {
    for (const auto& [name, format] : kExtensions) {
        if (SameLetters(extension, name))
            return format;
    }
    return std::nullopt;
}

std::string PictureExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string FullPicturePath(const std::string& path) {
    std::filesystem::path full(path);
    std::error_code unknown;
    if (full.is_relative()) {
        const std::filesystem::path current = std::filesystem::current_path(unknown);
        if (!unknown)
            full = current / full;
    }
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string SystemText(int error_number) {
    std::string text = std::system_category().message(error_number);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

PictureFile::PictureFile(const std::string& path, std::int64_t cap)
    : fullPath_(FullPicturePath(path)) {
    try {
        file_.emplace(path);
    } catch (const FileError& error) {
        throw CannotOpen(SystemText(error.ErrorNumber()));
    }
    if (!file_->IsRegular())
        throw CannotOpen(messages::kNotARegularFile);
    if (file_->Size() > cap)
        throw CannotOpen(SystemText(EFBIG));
}

Error PictureFile::CannotOpen(const std::string& reason) const {
    return Error(messages::CannotOpenPicture(fullPath_, reason));
}

PixelBuffer LoadBitmapFile(const std::string& path) {
    PictureFile file(path, kMaxPictureFileBytes);
    try {
        ByteSource source(file.File());
        return DecodeBitmapFile(source);
    } catch (const FileError& failure) {
        throw file.CannotOpen(SystemText(failure.ErrorNumber()));
    }
}

}  // namespace heightconv
