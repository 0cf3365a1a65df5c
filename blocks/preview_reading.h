#pragma once

#include "blocks/block_folder.h"
#include "blocks/preview_canvas.h"

namespace heightconv::blocks {

// Reads every block file into the canvas with `jobs` threads, each with one file's buffer. On
// the first failure the others stop, and Error names the block and its file.
void AddBlockFiles(PreviewCanvas& canvas, const BlockFolder& blocks, int jobs);

}  // namespace heightconv::blocks
