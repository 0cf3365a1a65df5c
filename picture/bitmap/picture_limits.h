#pragma once

#include <cstdint>

// How large a picture may be: caps that keep a hostile file from taking unbounded memory or time.
namespace heightconv {

// Bitmap files larger than this are refused before they are read: room for the largest bitmap
// we open, 16384 x 16384 pixels at 32 bits, with its headers.
inline constexpr std::int64_t kMaxPictureFileBytes = (std::int64_t{16384} * 16384 * 4) + (1 << 20);
// Icons and metafiles are read whole before they are decoded, so they keep a smaller cap.
inline constexpr std::int64_t kMaxDrawingFileBytes = std::int64_t{256} << 20;

// A run-length bitmap can claim any size in a few bytes, so its header may claim at most this
// many pixels (16384 x 16384, 256 MiB at 8 bits). Uncompressed bitmaps are bounded by their file.
inline constexpr std::int64_t kMaxRleBitmapPixels = std::int64_t{1} << 28;

// An icon, or a bitmap inside a metafile, whose header claims more pixels than this is refused
// before any pixel memory is taken: 32 Mi pixels (8192 x 4096) is 128 MiB at 32 bits per pixel.
inline constexpr std::int64_t kMaxIconPixels = std::int64_t{1} << 25;
inline constexpr std::int64_t kMaxMetafileDibPixels = kMaxIconPixels;

// A metafile is drawn into a picture of its natural size, which may hold at most this many pixels
// (16 Mi, 4096 x 4096) and be at most kMaxMetafileSide wide or high.
inline constexpr std::int64_t kMaxMetafilePixels = std::int64_t{1} << 24;
inline constexpr int kMaxMetafileSide = 16384;

}  // namespace heightconv
