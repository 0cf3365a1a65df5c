#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every text with which a command fails is named once, in the messages.h of the library that
// fails with it, all in this namespace: here the texts of the core and of the pictures, which
// both programs show (the window in its error display, heightconv-cli on standard error); the
// maps' in maps/map_messages.h, the blocks' in blocks/block_messages.h and the command line's
// own in cli/cli_messages.h, the only ones that name its options. Texts that name a value are
// functions.
namespace heightconv::messages {

// --- files --------------------------------------------------------------------------------------
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kInvalidFilename[] = "Invalid filename";
inline constexpr char kTooManyOpenFiles[] = "Too many open files";
inline constexpr char kFileAccessDenied[] = "File access denied";
inline constexpr char kReadBeyondEnd[] = "Read beyond end of file";
inline constexpr char kDiskFull[] = "Disk full";
std::string IoError(int error_number);  // any other system error

// --- settings -----------------------------------------------------------------------------------
std::string NotAnInteger(std::string_view text);

// --- conversion files read back -----------------------------------------------------------------
std::string ConversionFileSize(std::size_t actual, std::size_t expected);
// Of a stream read no further than one byte past a conversion file, whose length is unknown.
std::string ConversionFileLongerThan(std::size_t expected);
std::string ConversionFileRecord(int x, int y, unsigned first_word);

// --- pictures -----------------------------------------------------------------------------------
inline constexpr char kNotABitmap[] = "Can only modify an image if it contains a bitmap";
std::string UnknownPictureExtension(std::string_view extension);
std::string CannotOpenPicture(std::string_view full_path, std::string_view reason);
inline constexpr char kNotARegularFile[] = "Not a regular file";
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kBitmapNotValid[] = "Bitmap image is not valid";
inline constexpr char kBitmapTooLarge[] = "Bitmap image is too large";
inline constexpr char kIconNotValid[] = "Icon image is not valid";
inline constexpr char kIconTooLarge[] = "Icon image is too large";
inline constexpr char kMetafileNotValid[] = "Metafile is not valid";
inline constexpr char kMetafileTooLarge[] = "Metafile is too large";
inline constexpr char kMetafileTooComplex[] = "Metafile is too complex";
inline constexpr char kUnknownPictureFormat[] = "Unknown picture format";

// --- outputs ------------------------------------------------------------------------------------
inline constexpr char kFolderIsALink[] =
    "One of its folders inside the output folder is a link, which no file is written through";
inline constexpr char kCannotWriteStandardOutput[] = "Cannot write to standard output";

// --- anywhere -----------------------------------------------------------------------------------
inline constexpr char kOutOfMemory[] = "Out of memory";
inline constexpr char kUnknownFailure[] = "Unknown failure";

// --- the words the texts are made of, here and in the other libraries' messages ----------------
std::string Quoted(std::string_view text);   // "text", in double quotes
std::string Place(int x, int y);             // (x, y)
std::string MapSize(int width, int height);  // width × height
// The shortest text that reads back as the same double, so that a value can be typed back; with
// `single_precision`, the shortest that reads back as the same float (4810.2, not
// 4810.2001953125).
std::string NumberText(double value, bool single_precision = false);

}  // namespace heightconv::messages
