#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/file_io.h"
#include "picture/bitmap/pixel_buffer.h"

// Picture files as both programs open them: the reader an extension selects, the file opened
// and refused in the pictures' own words, and a whole bitmap file decoded as it is read.
namespace heightconv {

// The reader a picture file's extension selects.
enum class PictureFormat { Bitmap, Icon, Metafile };

// "bmp", "ico", "emf" or "wmf" in any case; nullopt for anything else.
std::optional<PictureFormat> PictureFormatForExtension(std::string_view extension);

// What follows the last dot of the path's file name; "" when there is none.
std::string PictureExtension(std::string_view path);

// The path made absolute against the current folder, without "." steps, ".." steps that follow
// a name, repeated slashes or a slash at the end: how a picture's failures name it.
std::string FullPicturePath(const std::string& path);

// The system's words for its error number (errno, or on Windows GetLastError's code), without
// a full stop, as a picture reports it.
std::string SystemText(int error_number);
// The C library's words for an errno value (EFBIG), the same on every system.
std::string ErrnoText(int error_number);

// An open picture file, closed when it goes. A picture reports a failure in words of its own:
// "Cannot open file "<full path>". <reason>".
class PictureFile {
  public:
    // Refuses what is not a regular file, or is larger than `cap`.
    PictureFile(const std::string& path, std::int64_t cap);

    InputFile& File() { return *file_; }
    Error CannotOpen(const std::string& reason) const;

  private:
    std::string fullPath_;
    std::optional<InputFile> file_;
};

// A whole bitmap file, whatever its name, decoded from the file as it is read. Throws Error
// with the user's message, as the window's "Open Picture" shows it.
PixelBuffer LoadBitmapFile(const std::string& path);

}  // namespace heightconv
