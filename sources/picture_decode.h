#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "sources/picture.h"

namespace heightconv {

// The reader a picture file's extension selects.
enum class PictureFormat { Bitmap, Icon, Metafile };

// "bmp", "ico", "emf" or "wmf" in any case; nullopt for anything else.
std::optional<PictureFormat> PictureFormatForExtension(const QString& extension);

// Files larger than this are refused before they are read.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{256} << 20;

// A bitmap or icon whose header claims more pixels than this is refused before any pixel memory
// is taken: 32 Mi pixels (8192 x 4096) is 128 MiB at 32 bits per pixel.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;

// A metafile is drawn into a picture of its natural size, which may hold at most this many pixels
// (16 Mi, 4096 x 4096) and be at most kMaxMetafileSide wide or high.
inline constexpr std::int64_t kMaxMetafilePixels = std::int64_t{1} << 24;
inline constexpr int kMaxMetafileSide = 16384;

// Decodes the whole content of a picture file. Throws Error with the user's message when the
// bytes are not a picture of that format.
Picture DecodePicture(const QByteArray& bytes, PictureFormat format);

}  // namespace heightconv
