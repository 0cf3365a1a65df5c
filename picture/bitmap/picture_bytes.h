#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv {

// Bytes a decoder reads and does not own.
using ByteSpan = std::span<const std::uint8_t>;

// Any contiguous run of byte-sized values (a std::string, a vector of bytes, a toolkit's byte
// array) as a ByteSpan.
template <class Bytes>
requires(sizeof(*std::data(std::declval<const Bytes&>())) == 1) ByteSpan
    BytesOf(const Bytes& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(std::data(bytes)),
            static_cast<std::size_t>(std::size(bytes))};
}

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
    explicit LittleEndian(ByteSpan bytes) : bytes_(bytes) {}
    template <class Bytes>
    requires requires(const Bytes& bytes) { BytesOf(bytes); }
    explicit LittleEndian(const Bytes& bytes) : bytes_(BytesOf(bytes)) {}

    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    ByteSpan Bytes() const { return bytes_; }

    bool Has(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
    }
    void Need(std::int64_t offset, std::int64_t count) const {
        if (!Has(offset, count))
            throw ReadPastEnd{};
    }

    std::uint8_t U8(std::int64_t offset) const {
        Need(offset, 1);
        return bytes_[static_cast<std::size_t>(offset)];
    }
    std::uint16_t U16(std::int64_t offset) const {
        Need(offset, 2);
        return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
    }
    std::int16_t I16(std::int64_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(std::int64_t offset) const {
        Need(offset, 4);
        return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 |
               static_cast<std::uint32_t>(Byte(offset + 3)) << 24;
    }
    std::int32_t I32(std::int64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(std::int64_t offset) const { return std::bit_cast<float>(U32(offset)); }

    // `count` bytes from `offset`, checked.
    ByteSpan Slice(std::int64_t offset, std::int64_t count) const {
        Need(offset, count);
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    }

  private:
    std::uint32_t Byte(std::int64_t offset) const {
        return bytes_[static_cast<std::size_t>(offset)];
    }
    ByteSpan bytes_;
};

}  // namespace heightconv
