// The physical limit that "heightconv-cli tiles" is timed beside: read the input once, then
// write as many files of a conversion file's size as the map has blocks, from a buffer made
// beforehand. No conversion: only the reading and writing any tool must do. With --rename, each
// file is written under a temporary name beside it and renamed over its name when complete, the
// least that a tool promising whole files must do.
//
// usage: tiles_disk_limit [--rename] INPUT OUTDIR FILE_COUNT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = 393'234;
constexpr std::size_t kReadChunk = 8u << 20;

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
    const bool rename = argc == 5 && std::string(argv[1]) == "--rename";
    if (argc != 4 && !rename) {
        std::fprintf(stderr, "usage: tiles_disk_limit [--rename] INPUT OUTDIR FILE_COUNT\n");
        return 2;
    }
    char** operands = argv + (rename ? 2 : 1);
    const std::string folder = operands[1];
    const long count = std::atol(operands[2]);
    const int in = ::open(operands[0], O_RDONLY);
    if (in < 0) {
        std::perror(operands[0]);
        return 1;
    }
    std::vector<char> chunk(kReadChunk);
    std::vector<char> file(kFileBytes);
    std::size_t filled = 0;
    for (ssize_t n; (n = ::read(in, chunk.data(), chunk.size())) > 0;) {
        // The first bytes read become the files' contents, so that the reading is not idle.
        for (ssize_t i = 0; i < n && filled < kFileBytes; ++i)
            file[filled++] = chunk[static_cast<std::size_t>(i)];
    }
    ::close(in);
    ::mkdir(folder.c_str(), 0777);
    for (long k = 0; k < count; ++k) {
        const std::string path = folder + "/" + std::to_string(k) + ".conv";
        const std::string written =
            rename ? folder + "/." + std::to_string(k) + ".conv.part" : path;
        const int out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || !WriteAll(out, file.data(), file.size()) || ::close(out) != 0 ||
            (rename && ::rename(written.c_str(), path.c_str()) != 0)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
