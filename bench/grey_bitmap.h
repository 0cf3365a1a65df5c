#pragma once

#include <string>

namespace heightconv {

// Writes an 8-bit grey bitmap of `side` x `side` pixels, a row at a time, as a height picture
// of that size would be stored.
void WriteGreyBitmap(const std::string& path, int side);

}  // namespace heightconv
