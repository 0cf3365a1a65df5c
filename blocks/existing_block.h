#pragma once

#include <string>

#include "core/height_store.h"

namespace heightconv::blocks {

// What a resumed run finds where a block's file goes.
enum class ExistingBlock {
    None,   // nothing there
    Done,   // a regular file of a whole conversion file's size with the header this run writes
    Other,  // anything else: a file cut short or too long, another header, garbage, a folder
};

// Looks at the file at `path` (a link is not followed: it is no block of this run) and reads no
// more than its header.
ExistingBlock LookAtExistingBlock(const std::string& path, const HeaderBlock& header);

}  // namespace heightconv::blocks
