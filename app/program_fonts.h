#pragma once

namespace heightconv {

// The folder beside the program that holds fonts shipped with it (on Windows, the window's
// Liberation Sans, for a system that lacks "MS Sans Serif").
inline constexpr char kProgramFontFolder[] = "fonts";

// Makes every TrueType font in that folder available to the window; nothing when there is none.
// Call after the application object exists.
void LoadProgramFonts();

}  // namespace heightconv
