#pragma once

namespace heightconv {

// The window reports to its user through message boxes only. Unless diagnostics are asked for
// (kDiagnosticsVariable, core/console_text.h), drops Qt's messages and points standard output
// and standard error at the null device, because some libraries (libpng's default error
// handler, fontconfig) write there without asking Qt.
void QuietConsoleUnlessDiagnostics();

}  // namespace heightconv
