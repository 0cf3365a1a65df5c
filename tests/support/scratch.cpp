#include "tests/support/scratch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "core/error.h"

namespace heightconv::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

}  // namespace

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < kNameAttempts && path_.empty(); ++attempt) {
        const fs::path name =
            fs::temp_directory_path() / ("heightconv-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(name, error))
            path_ = name;
    }
    if (path_.empty())
        throw std::runtime_error("no scratch folder could be made");
    folder_ = path_.string();
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    WriteWholeFile(path, bytes);
    return path;
}

std::string TempDir::Read(std::string_view name) const {
    return Exists(name) ? ReadWholeFile(Path(name)) : "<missing>";
}

bool TempDir::Exists(std::string_view name) const {
    std::error_code error;
    return fs::exists(path_ / name, error);
}

std::vector<std::string> TempDir::Names() const {
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty text, which is why TempDir::Read asks Exists first.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, std::string_view content, fs::perms mode) {
    // The temporary stream closes at the end of this statement, so the bytes are out before the
    // mode changes.
    std::ofstream(path, std::ios::binary).write(content.data(), std::ssize(content));
    fs::permissions(path, mode);
}

// Exceptions other than Error pass through to the caller.
std::string MessageOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

std::string LeakFreeMessageOf(const std::function<void()>& command) {
    const int before = CountOpenFds();
    std::string message = MessageOf(command);
    const int leaked = CountOpenFds() - before;
    if (leaked != 0)
        message += " (" + std::to_string(leaked) + " files left open)";
    return message;
}

// The returned view points into the report's text, which must outlive it: "skip: no root" gives
// "no root".
std::optional<std::string_view> SkipReason(std::string_view report) {
    if (!report.starts_with(kSkip))
        return std::nullopt;
    return report.substr(kSkip.size());
}

}  // namespace heightconv::testing
