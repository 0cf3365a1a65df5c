#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace heightconv::cli {

// The option among `known` (names without dashes) that stands for what GDAL's tools spell
// `name` (without its dashes: "scale", "of", "b", "srcnodata"), or that `name` is when it was
// written with one dash; nothing when there is none.
std::optional<std::string_view> OptionForGdalSpelling(std::string_view name,
                                                      std::span<const std::string_view> known);

}  // namespace heightconv::cli
