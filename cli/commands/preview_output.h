#pragma once

#include <string>

#include "blocks/preview_canvas.h"

namespace heightconv::cli {

// Refuses, before anything is read, a preview OUTPUT that is neither a .png nor "-", or whose
// folder is missing.
void CheckPreviewOutput(const std::string& output);

// Writes the preview picture to OUTPUT, or to standard output for "-"; a failure is a
// FileFailure of OUTPUT.
void WritePreviewOutput(blocks::PreviewCanvas& canvas, bool grid, const std::string& output);

}  // namespace heightconv::cli
