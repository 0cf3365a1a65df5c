// The physical limit that "heightconv-cli mosaic" and "preview" are timed beside: read every
// block file of a folder whole, one after another, and, for mosaic, write a map of the given
// size from a buffer made beforehand. No checks, no rule, no temporary name.
//
// usage: blocks_read_limit FOLDER [OUTPUT BYTES]
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = 393'234;
constexpr std::size_t kWriteChunk = 8u << 20;

bool ReadWhole(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    }
    return ::close(fd) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: blocks_read_limit FOLDER [OUTPUT BYTES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(kFileBytes + 1);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.ends_with(".conv") && !ReadWhole(folder + "/" + name, buffer)) {
            std::perror(name.c_str());
            return 1;
        }
    }
    ::closedir(listing);
    if (argc == 2)
        return 0;
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const std::vector<char> chunk(kWriteChunk, 1);
    for (long long left = std::atoll(argv[3]); left > 0;
         left -= static_cast<long long>(kWriteChunk)) {
        const auto size = static_cast<std::size_t>(std::min<long long>(left, kWriteChunk));
        if (out < 0 || !WriteAll(out, chunk.data(), size)) {
            std::perror(argv[2]);
            return 1;
        }
    }
    return ::close(out) == 0 ? 0 : 1;
}
