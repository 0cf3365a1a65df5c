#include "picture/bitmap/picture_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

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

std::string WithoutFullStop(std::string text) {
    // Windows ends its texts with a full stop and a line end.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '.' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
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
    const RootedPath full = AbsolutePath(path);
    // Steps of "." and empty steps go; ".." takes the step before it away, and where there is
    // none stays, even at the root, as the window's own names keep it (but for a root that is
    // its own parent).
    std::vector<std::string_view> steps;
    const std::string_view text(full.rest);
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('/', at), text.size());
        const std::string_view step = text.substr(at, end - at);
        at = end + 1;
        if (step.empty() || step == ".")
            continue;
        if (step == ".." && !steps.empty() && steps.back() != "..")
            steps.pop_back();
        else if (step != ".." || !steps.empty() || full.keepsUpAtRoot || full.root.empty())
            steps.push_back(step);
    }
    std::string clean = full.root;
    for (const std::string_view step : steps)
        clean.append(clean.empty() || clean.back() == '/' ? "" : "/").append(step);
    return clean.empty() ? "." : clean;
}

std::string SystemText(int error_number) {
    return WithoutFullStop(std::system_category().message(error_number));
}

std::string ErrnoText(int error_number) {
    return WithoutFullStop(std::generic_category().message(error_number));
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
        throw CannotOpen(ErrnoText(EFBIG));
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
