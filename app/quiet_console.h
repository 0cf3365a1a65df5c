#pragma once

namespace heightconv {

// Set to a value other than "" or "0", this lets a maintainer see the diagnostics that Qt and
// the libraries below it would print; users never see them.
inline constexpr char kDiagnosticsVariable[] = "HEIGHTCONV_DIAGNOSTICS";

// The window reports to its user through message boxes only. Unless diagnostics are asked for,
// drops Qt's messages and points standard output and standard error at /dev/null, because some
// libraries (libpng's default error handler, fontconfig) write there without asking Qt.
void QuietConsoleUnlessDiagnostics();

}  // namespace heightconv
