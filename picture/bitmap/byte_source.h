#pragma once

#include <cstdint>
#include <vector>

#include "core/file_io.h"
#include "picture/bitmap/picture_bytes.h"

namespace heightconv {

// Bytes read front to back, from memory or from an open file in chunks, so that a large
// picture never sits in memory beside its decoded pixels. Reads past the end throw ReadPastEnd.
class ByteSource {
  public:
    explicit ByteSource(ByteSpan bytes);
    // The file as it was when opened; the caller keeps it open. A failed read throws FileError.
    explicit ByteSource(InputFile& file);

    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return windowAt_ + next_; }
    void Seek(std::int64_t at);

    // Exactly `count` bytes, or ReadPastEnd.
    void Read(std::uint8_t* out, std::int64_t count);
    // The next byte, or false at the end.
    bool Next(std::uint8_t& out) {
        if (next_ == windowSize_ && !Refill())
            return false;
        out = window_[next_++];
        return true;
    }

  private:
    bool Refill();

    InputFile* file_ = nullptr;
    std::int64_t size_ = 0;
    const std::uint8_t* window_ = nullptr;  // the bytes from windowAt_ on
    std::int64_t windowAt_ = 0;
    std::int64_t windowSize_ = 0;
    std::int64_t next_ = 0;  // within the window
    std::vector<std::uint8_t> chunk_;
};

}  // namespace heightconv
