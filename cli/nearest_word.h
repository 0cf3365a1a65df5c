#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace heightconv::cli {

// The word among `known` that `typed` most likely misspells or cuts short: the one fewest edits
// away (an edit inserts, removes, replaces or swaps two neighbouring letters), if at most two
// are needed, or else the one `typed` begins (three letters at least). Nothing when none is near.
std::optional<std::string_view> NearestWord(std::string_view typed,
                                            std::span<const std::string_view> known);

}  // namespace heightconv::cli
