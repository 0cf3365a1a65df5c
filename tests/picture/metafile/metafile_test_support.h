#pragma once

// Helpers the metafile tests share.

#include <QByteArray>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "picture/metafile/metafile.h"

namespace heightconv::testing {

// The message RenderMetafile throws for these bytes, or "" when it draws them.
inline std::string MetafileErrorOf(const QByteArray& bytes) {
    try {
        RenderMetafile(bytes);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// `bytes` with the `size` bytes from `at` replaced by `value`, little-endian.
inline QByteArray Patched(QByteArray bytes, int at, std::uint32_t value, int size = 4) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A spoilt file and the message it must end in.
struct FaultCase {
    const char* name;
    QByteArray bytes;
    const char* message;
};

}  // namespace heightconv::testing
