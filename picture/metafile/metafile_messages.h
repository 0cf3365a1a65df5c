#pragma once

// What the user reads when a metafile cannot be shown. A file cut short in its header or records
// ends in kStreamReadError from picture/picture_bytes.h, as for every picture reader.
namespace heightconv::metafile {

inline constexpr char kNotValid[] = "Metafile is not valid";
inline constexpr char kTooLarge[] = "Metafile is too large";
inline constexpr char kTooComplex[] = "Metafile is too complex";

}  // namespace heightconv::metafile
