#include "cli/gdal_spellings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cli/command_line.h"

namespace heightconv::cli {
namespace {

// gdal_translate's and gdalwarp's options, and ours for the same thing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kGdalSpellings{{
    {"of", kFormatOption},  // output format
    {"if", kFormatOption},  // input format
    {"b", kBandOption},     // band
    {"srcnodata", kNodataSampleOption},
    {"dstnodata", kNodataSampleOption},
    {"a_nodata", kNodataSampleOption},
    {"q", kQuietFlag},
}};

}  // namespace

std::optional<std::string_view> OptionForGdalSpelling(std::string_view name,
                                                      std::span<const std::string_view> known) {
    const auto holds = [&](std::string_view option) {
        return std::find(known.begin(), known.end(), option) != known.end();
    };
    if (holds(name))
        return *std::find(known.begin(), known.end(), name);
    for (const auto& [gdal, ours] : kGdalSpellings) {
        if (name == gdal && holds(ours))
            return ours;
    }
    return std::nullopt;
}

}  // namespace heightconv::cli
