/*
 * Suggests a known word for a mistyped one in two passes. The first compares the typed word with
 * each known word by edit distance; only if none is close enough does the second look for a word
 * that starts with what was typed.
 */
#include "cli/nearest_word.h"

#include <algorithm>
#include <vector>

namespace heightconv::cli {
namespace {

constexpr std::size_t kMostEdits = 2;
constexpr std::size_t kShortestPrefix = 3;

// Edits from `a` to `b`, a swap of neighbours counting as one (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    const std::size_t columns = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return d[i * columns + j];
    };
    // Against an empty string, each letter costs one edit.
    for (std::size_t i = 0; i <= a.size(); ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two crossed neighbours cost one edit instead of two replacements: "form" is 1 from
            // "from", not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

}  // namespace

std::optional<std::string_view> NearestWord(std::string_view typed,
                                            std::span<const std::string_view> known) {
    std::optional<std::string_view> nearest;
    // Starts one above the limit, so words further off are never taken; on a tie the earlier word
    // in `known` stays.
    std::size_t fewest = kMostEdits + 1;
    for (const std::string_view word : known) {
        const std::size_t edits = EditDistance(typed, word);
        if (edits < fewest) {
            fewest = edits;
            nearest = word;
        }
    }
    if (nearest)
        return nearest;
    // Too few letters would begin too many words.
    if (typed.size() < kShortestPrefix)
        return std::nullopt;
    for (const std::string_view word : known) {
        if (word.starts_with(typed))
            return word;
    }
    return std::nullopt;
}

}  // namespace heightconv::cli
