#pragma once

#include <QByteArrayView>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv {

// Thrown by LittleEndian and ByteSource when a read would go past the end of their bytes.
struct ReadPastEnd {};

// Runs `read`, a decoder's reading of a whole picture, and reports a read past the end of its
// bytes as every picture reader does.
template <class Read>
auto ReportingReadPastEnd(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const ReadPastEnd&) {
        throw Error(messages::kStreamReadError);
    }
}

// Bounds-checked little-endian reads over bytes that may come from a hostile file.
class LittleEndian {
  public:
    LittleEndian() = default;
    explicit LittleEndian(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype Size() const { return bytes_.size(); }
    QByteArrayView Bytes() const { return bytes_; }

    bool Has(qint64 offset, qint64 count) const {
        return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
    }
    void Need(qint64 offset, qint64 count) const {
        if (!Has(offset, count))
            throw ReadPastEnd{};
    }

    std::uint8_t U8(qint64 offset) const {
        Need(offset, 1);
        return static_cast<std::uint8_t>(bytes_[offset]);
    }
    std::uint16_t U16(qint64 offset) const {
        Need(offset, 2);
        return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
    }
    std::int16_t I16(qint64 offset) const { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(qint64 offset) const {
        Need(offset, 4);
        return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 |
               static_cast<std::uint32_t>(Byte(offset + 3)) << 24;
    }
    std::int32_t I32(qint64 offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(qint64 offset) const { return std::bit_cast<float>(U32(offset)); }

    // `count` bytes from `offset`, checked.
    QByteArrayView Slice(qint64 offset, qint64 count) const {
        Need(offset, count);
        return bytes_.sliced(offset, count);
    }

  private:
    std::uint32_t Byte(qint64 offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }
    QByteArrayView bytes_;
};

}  // namespace heightconv
