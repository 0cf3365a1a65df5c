#include "core/file_io.h"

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

}  // namespace heightconv
