#pragma once

#include <string>
#include <string_view>

namespace heightconv {

// Text as a terminal may show it: a file's name or a library's message can hold control
// characters (an escape sequence in a VRT's source name would move the cursor, recolour or
// retitle the terminal, or hide what precedes it), so every control character is written out
// instead: C0 controls and DEL as \xNN, C1 controls as \uNNNN, and bytes that are not UTF-8 as
// \xNN. Everything else, other languages' letters included, stays as it is.
std::string PlainText(std::string_view text);

// Set to a value other than "" or "0", this lets a maintainer see the diagnostics that the
// libraries below the programs (Qt, GDAL) would print on the console; users never see them.
inline constexpr char kDiagnosticsVariable[] = "HEIGHTCONV_DIAGNOSTICS";
bool DiagnosticsWanted();

}  // namespace heightconv
