#pragma once

#include <string>

#include "core/height_store.h"
#include "core/output_folder.h"

namespace heightconv::blocks {

// What a resumed run finds where a block's file goes.
enum class ExistingBlock {
    None,   // nothing there
    Done,   // a regular file of a whole conversion file's size with the header this run writes
    Other,  // anything else: a file cut short or too long, another header, garbage, a folder
};

// Looks at the block file `name` inside `folder` (a link is not followed: it is no block of
// this run) and reads no more than its header.
ExistingBlock LookAtExistingBlock(const OutputFolder& folder, const std::string& name,
                                  const HeaderBlock& header);

}  // namespace heightconv::blocks
