#include "blocks/existing_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "core/conversion_file.h"
#include "core/little_endian.h"

namespace heightconv::blocks {
namespace {

// Whether the open file holds exactly a conversion file's bytes and begins with `header`.
bool HoldsBlockWithHeader(int fd, const HeaderBlock& header) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(kConversionFileSize)) {
        return false;
    }
    std::array<std::byte, kHeaderBytes> bytes;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    for (int w = 0; w < kHeaderWordCount; ++w) {
        if (GetWord(bytes.data() + kWordBytes * w) != header[static_cast<std::size_t>(w)])
            return false;
    }
    return true;
}

}  // namespace

ExistingBlock LookAtExistingBlock(const std::string& path, const HeaderBlock& header) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? ExistingBlock::None : ExistingBlock::Other;
    if (!S_ISREG(info.st_mode))
        return ExistingBlock::Other;
    // Not waiting for a writer, should it have become a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return ExistingBlock::Other;
    const bool done = HoldsBlockWithHeader(fd, header);
    ::close(fd);
    return done ? ExistingBlock::Done : ExistingBlock::Other;
}

}  // namespace heightconv::blocks
