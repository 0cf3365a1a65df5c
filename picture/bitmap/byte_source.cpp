#include "picture/bitmap/byte_source.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace heightconv {
namespace {

// Large enough that system calls cost nothing beside decoding, small beside any picture.
constexpr std::int64_t kChunkBytes = std::int64_t{1} << 16;

// Reads exactly `count` bytes at `at`; false when the file ends first.
bool ReadAt(InputFile& file, std::uint8_t* out, std::int64_t count, std::int64_t at) {
    const auto bytes = std::as_writable_bytes(std::span(out, static_cast<std::size_t>(count)));
    return file.ReadUpToAt(bytes, at) == bytes.size();
}

}  // namespace

ByteSource::ByteSource(ByteSpan bytes)
    : size_(static_cast<std::int64_t>(bytes.size())), window_(bytes.data()), windowSize_(size_) {}

ByteSource::ByteSource(InputFile& file) : file_(&file), size_(file.Size()), chunk_(kChunkBytes) {
    window_ = chunk_.data();
}

void ByteSource::Seek(std::int64_t at) {
    if (at < 0 || at > size_)
        throw ReadPastEnd{};
    if (at >= windowAt_ && at <= windowAt_ + windowSize_) {
        next_ = at - windowAt_;
        return;
    }
    // Outside the chunk held: start an empty one there.
    windowAt_ = at;
    windowSize_ = 0;
    next_ = 0;
}

bool ByteSource::Refill() {
    if (file_ == nullptr)
        return false;
    const std::int64_t at = windowAt_ + windowSize_;
    const std::int64_t count = std::min(kChunkBytes, size_ - at);
    if (count <= 0)
        return false;
    // The file may have shrunk since its size was taken; what is missing is missing.
    if (!ReadAt(*file_, chunk_.data(), count, at))
        throw ReadPastEnd{};
    windowAt_ = at;
    windowSize_ = count;
    next_ = 0;
    return true;
}

void ByteSource::Read(std::uint8_t* out, std::int64_t count) {
    if (count < 0 || count > size_ - Position())
        throw ReadPastEnd{};
    if (count == 0)
        return;  // `out` may be null then, which memcpy may not be given
    const std::int64_t held = std::min(count, windowSize_ - next_);
    std::memcpy(out, window_ + next_, static_cast<std::size_t>(held));
    next_ += held;
    out += held;
    count -= held;
    if (count == 0)
        return;
    if (count >= kChunkBytes) {
        // Straight into place: a whole row of a wide picture needs no second copy.
        const std::int64_t at = Position();
        if (!ReadAt(*file_, out, count, at))
            throw ReadPastEnd{};
        Seek(at + count);
        return;
    }
    if (!Refill() || windowSize_ < count)
        throw ReadPastEnd{};
    std::memcpy(out, window_, static_cast<std::size_t>(count));
    next_ = count;
}

}  // namespace heightconv
