#include "core/file_io.h"

#include <cerrno>
#include <system_error>

#include "core/messages.h"

namespace heightconv {

// Through char8_t, which std::filesystem reads and writes as UTF-8 on every system: on POSIX a
// copy of the bytes, on Windows the conversion to and from the wide form.
std::filesystem::path PathOf(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool ParentFolderExists(const std::string& path) {
    std::error_code ignored;
    const auto parent = PathOf(path).parent_path();
    return parent.empty() || std::filesystem::is_directory(parent, ignored);
}

std::string ErrnoFileMessage(int error_number, bool opening_for_read, const std::string& path) {
    switch (error_number) {
        case ENOENT:
            return opening_for_read && ParentFolderExists(path) ? messages::kFileNotFound
                                                                : messages::kInvalidFilename;
        case ENOTDIR:
        case ENAMETOOLONG:
            return messages::kInvalidFilename;
        case EMFILE:
        case ENFILE:
            return messages::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return messages::kFileAccessDenied;
        case ENOSPC:
            return messages::kDiskFull;
        default:
            return messages::IoError(error_number);
    }
}

}  // namespace heightconv
