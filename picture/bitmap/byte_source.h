#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <vector>

#include "core/file_io.h"
#include "picture/bitmap/picture_bytes.h"

namespace heightconv {

// Bytes read front to back, from memory or from an open file in chunks, so that a large
// picture never sits in memory beside its decoded pixels. Reads past the end throw ReadPastEnd.
class ByteSource {
  public:
    explicit ByteSource(QByteArrayView bytes);
    // The file as it was when opened; the caller keeps it open. A failed read throws FileError.
    explicit ByteSource(InputFile& file);

    qint64 Size() const { return size_; }
    qint64 Position() const { return windowAt_ + next_; }
    void Seek(qint64 at);

    // Exactly `count` bytes, or ReadPastEnd.
    void Read(std::uint8_t* out, qint64 count);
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
    qint64 size_ = 0;
    const std::uint8_t* window_ = nullptr;  // the bytes from windowAt_ on
    qint64 windowAt_ = 0;
    qint64 windowSize_ = 0;
    qint64 next_ = 0;  // within the window
    std::vector<std::uint8_t> chunk_;
};

}  // namespace heightconv
