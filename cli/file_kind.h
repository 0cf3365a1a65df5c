#pragma once

#include <string>

namespace heightconv::cli {

// What a file's extension (in any case) says it holds.
enum class FileKind {
    kBitmap,    // .bmp: sampled into picture levels
    kShowOnly,  // .ico, .emf, .wmf: pictures the window can show but not sample
    kPng,       // .png: picture levels when 8-bit, raw samples when 16-bit grey
    kRaw,       // .raw, .r16, .bin: 65,536 little-endian 16-bit samples
    kOther,
};

FileKind FileKindOf(const std::string& path);

// The extension as the user wrote it, with its dot ("" when there is none).
std::string ExtensionOf(const std::string& path);

// The Error for a file of the wrong kind: names its extension and the accepted ones.
[[noreturn]] void RefuseExtension(const std::string& path, const std::string& accepted);

inline constexpr char kConvertInputs[] = ".bmp, .png, .raw, .r16 or .bin";
inline constexpr char kListingInputs[] = ".bmp or an 8-bit .png";
inline constexpr char kExportOutputs[] = ".png, .raw, .r16 or .bin";

}  // namespace heightconv::cli
