#pragma once

#include <string>

#include "cli/plane_analysis.h"
#include "core/height_store.h"

namespace heightconv::cli {

// The first and second byte that make a header's first word, as --first-byte and
// --second-byte would give them.
struct HeaderBytes {
    int first = 0;
    int second = 0;
};
HeaderBytes HeaderBytesOf(std::uint16_t first_word);

// Whether header words 1..8 are those every conversion writes.
bool HasUsualHeaderTail(const HeaderBlock& header);

// The report of `inspect` for the file at `path`.
std::string InspectReport(const std::string& path, const HeightStore& store,
                          const PlaneAnalysis& analysis);

}  // namespace heightconv::cli
