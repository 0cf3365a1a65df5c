#pragma once

#include "blocks/block_folder.h"
#include "blocks/preview_canvas.h"

namespace heightconv::blocks {

// Reads every block file into the canvas with `jobs` threads (this one among them), each with
// one file's buffer. After a failure no later file is read, and Error names, of the blocks
// that failed, the first in map order (rows from the top), and its file.
void AddBlockFiles(PreviewCanvas& canvas, const BlockFolder& blocks, int jobs);

}  // namespace heightconv::blocks
