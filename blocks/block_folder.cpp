#include "blocks/block_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "blocks/block_messages.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/height_store.h"

namespace heightconv::blocks {
namespace {

namespace fs = std::filesystem;

constexpr int kLargestBlockNumber = kLargestMapSide / kBlockSize - 1;

bool ByRows(const BlockFile& a, const BlockFile& b) {
    return std::pair{a.by, a.bx} < std::pair{b.by, b.bx};
}

[[noreturn]] void FailToList(const std::string& folder, const std::error_code& error) {
    throw Error(FileErrorMessage(error, true, folder));
}

// Adds the files under `folder` whose name within the top folder, `prefix` + their own, the
// pattern makes; descends `depth` more folders (a link to a folder counts as one).
void Collect(const std::string& folder, const std::string& prefix, int depth,
             const NamePattern& pattern, std::vector<BlockFile>& files) {
    std::error_code error;
    fs::directory_iterator entries(PathOf(folder), error);
    if (error)
        FailToList(folder, error);
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            FailToList(folder, error);
        const std::string own = PathText(entries->path().filename());
        std::error_code ignored;
        if (entries->is_directory(ignored)) {
            if (depth > 0)
                Collect(folder + "/" + own, prefix + own + "/", depth - 1, pattern, files);
            continue;
        }
        if (depth > 0)
            continue;
        if (const auto block = pattern.Match(prefix + own))
            files.push_back({block->first, block->second, folder + "/" + own});
    }
    if (error)
        FailToList(folder, error);
}

}  // namespace

BlockFolder BlockFolder::List(std::string folder, const NamePattern& pattern) {
    // Without the slashes that would double in the files' paths.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code error;
    const fs::file_status status = fs::status(PathOf(folder), error);
    if (error && error != std::errc::no_such_file_or_directory)
        FailToList(folder, error);
    if (!fs::exists(status))
        FailToList(folder, std::make_error_code(std::errc::no_such_file_or_directory));
    if (!fs::is_directory(status))
        throw Error(messages::kNotAFolder);
    BlockFolder listing;
    Collect(folder, "", pattern.FolderDepth(), pattern, listing.files_);
    std::sort(listing.files_.begin(), listing.files_.end(), ByRows);
    return listing;
}

BlockFolder BlockFolder::OneFile(const std::string& path) {
    BlockFolder listing;
    listing.files_.push_back({0, 0, path});
    return listing;
}

const std::string* BlockFolder::Find(int bx, int by) const {
    const BlockFile key{bx, by, {}};
    const auto found = std::lower_bound(files_.begin(), files_.end(), key, ByRows);
    return found != files_.end() && found->bx == bx && found->by == by ? &found->path : nullptr;
}

TileGrid BlockFolder::Grid(const std::optional<std::pair<int, int>>& size) const {
    TileGrid grid;
    if (size) {
        grid.mapWidth = size->first;
        grid.mapHeight = size->second;
        grid.columns = (grid.mapWidth + kBlockSize - 1) / kBlockSize;
        grid.rows = (grid.mapHeight + kBlockSize - 1) / kBlockSize;
        return grid;
    }
    for (const BlockFile& file : files_) {
        if (file.bx > kLargestBlockNumber || file.by > kLargestBlockNumber) {
            throw Error(file.path + ": " +
                        messages::BlockBeyondLargestMap(file.bx, file.by, kLargestMapSide));
        }
        grid.columns = std::max(grid.columns, file.bx + 1);
        grid.rows = std::max(grid.rows, file.by + 1);
    }
    grid.mapWidth = grid.columns * kBlockSize;
    grid.mapHeight = grid.rows * kBlockSize;
    return grid;
}

std::pair<std::int64_t, std::vector<std::tuple<int, int, std::string>>> BlockFolder::Missing(
    const TileGrid& grid, const NamePattern& pattern, int listed) const {
    std::int64_t present = 0;
    for (const BlockFile& file : files_)
        present += file.bx < grid.columns && file.by < grid.rows ? 1 : 0;
    const std::int64_t missing = grid.BlockCount() - present;
    std::vector<std::tuple<int, int, std::string>> first;
    for (int by = 0; by < grid.rows && std::ssize(first) < std::min<std::int64_t>(listed, missing);
         ++by) {
        for (int bx = 0; bx < grid.columns && std::ssize(first) < listed; ++bx) {
            if (Find(bx, by) == nullptr)
                first.emplace_back(bx, by, pattern.Name(bx, by));
        }
    }
    return {missing, first};
}

}  // namespace heightconv::blocks
