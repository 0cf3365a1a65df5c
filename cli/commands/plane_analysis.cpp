#include "cli/commands/plane_analysis.h"

#include <bitset>
#include <memory>
#include <vector>

#include "core/conversion_rules.h"
#include "core/little_endian.h"
#include "core/map_cells.h"

namespace heightconv::cli {
namespace {

// Makes a height usable as an index: -1 becomes 65535, and heights from 0 up keep their value.
std::uint16_t Bits(std::int16_t height) {
    return static_cast<std::uint16_t>(height);
}

// Planes lie row by row, so index 257 is the cell (1, 1).
CellHeight CellAt(const HeightPlane& plane, int index) {
    return {index % kBlockSize, index / kBlockSize, plane[index]};
}

std::unique_ptr<HeightSet> HeightsPresent(const HeightPlane& plane) {
    auto present = std::make_unique<HeightSet>();
    AddHeights(plane, *present);
    return present;
}

// The present heights in increasing order of their words, or nothing when there are more than
// `most`.
std::optional<std::vector<std::uint16_t>> DistinctHeights(const HeightSet& present,
                                                          std::size_t most) {
    std::vector<std::uint16_t> distinct;
    for (int value = 0; value < kWordValues; ++value) {
        if (!present.test(static_cast<std::size_t>(value)))
            continue;
        if (distinct.size() == most)
            return std::nullopt;
        distinct.push_back(static_cast<std::uint16_t>(value));
    }
    return distinct;
}

// Modifiers from the simplest: 1, -1, 2, -2, ..., 32767, -32767, -32768, and 0 last.
std::uint16_t ModifierByRank(int rank) {
    if (rank == kWordValues - 1)
        return 0;
    // Ranks 2 and 3 give 2 and -2. Rank 65534 gives 32768, which is -32768 in 16 bits, so each
    // modifier has exactly one rank.
    const int magnitude = rank / 2 + 1;
    return static_cast<std::uint16_t>(rank % 2 == 0 ? magnitude : -magnitude);
}

std::optional<PictureRuleFit> FitPictureRuleTo(const std::vector<std::uint16_t>& distinct) {
    // For each height, the least level giving it under the modifier tried `stamp`.
    std::vector<int> stamp(kWordValues, -1);
    std::vector<std::uint8_t> level_of(kWordValues);
    std::optional<PictureRuleFit> fit;
    for (int rank = 0; rank < kWordValues; ++rank) {
        const std::uint16_t modifier = ModifierByRank(rank);
        for (int level = kLargestLevel; level >= 0; --level) {
            const std::uint16_t height =
                Bits(PictureRuleHeight(static_cast<std::uint8_t>(level), modifier));
            stamp[height] = rank;
            level_of[height] = static_cast<std::uint8_t>(level);
        }
        PictureRuleFit candidate{static_cast<std::int16_t>(modifier), kLargestLevel + 1, -1, 0};
        bool fits = true;
        for (const std::uint16_t height : distinct) {
            if (stamp[height] != rank) {
                fits = false;
                break;
            }
            candidate.leastLevel = std::min<int>(candidate.leastLevel, level_of[height]);
            candidate.greatestLevel = std::max<int>(candidate.greatestLevel, level_of[height]);
        }
        if (!fits)
            continue;
        if (fit)
            ++fit->otherModifiers;
        else
            fit = candidate;
    }
    return fit;
}

}  // namespace

// Lowering the base by one step raises each quotient by one, which works until the largest reaches
// 1024. A largest quotient of 1000 leaves 24 other bases.
int RawRuleFit::OtherBaseCount() const {
    return kLargestRawQuotient - largestQuotient;
}

std::optional<CellHeight> FirstCellNotFromBase(const HeightPlane& upper_heights,
                                               std::int32_t base) {
    for (int i = 0; i < kCellCount; ++i) {
        if (!RawQuotientOf(upper_heights[i], base))
            return CellAt(upper_heights, i);
    }
    return std::nullopt;
}

void AddHeights(const HeightPlane& upper_heights, HeightSet& present) {
    for (const std::int16_t height : upper_heights)
        present.set(Bits(height));
}

std::optional<RawRuleFit> FitRawRule(const HeightPlane& upper_heights) {
    return FitRawRule(*HeightsPresent(upper_heights));
}

std::optional<PictureRuleFit> FitPictureRule(const HeightSet& present) {
    // 256 levels give at most 256 heights.
    const auto distinct = DistinctHeights(present, kLargestLevel + 1);
    return distinct ? FitPictureRuleTo(*distinct) : std::nullopt;
}

std::optional<RawRuleFit> FitRawRule(const HeightSet& present) {
    // The heights must lie on one arc of the 16-bit circle no longer than 8 * 1024; it starts
    // after the widest gap between heights present.
    int first = -1;
    int previous = -1;
    int widest_gap = 0;
    int arc_start = 0;
    for (int value = 0; value < kWordValues; ++value) {
        if (!present.test(static_cast<std::size_t>(value)))
            continue;
        if (first < 0) {
            first = value;
        } else if (value - previous > widest_gap) {
            widest_gap = value - previous;
            arc_start = value;
        }
        previous = value;
    }
    if (first < 0)
        return std::nullopt;  // no height at all
    const int wrap_gap = first + kWordValues - previous;
    if (wrap_gap >= widest_gap) {
        widest_gap = wrap_gap;
        arc_start = first;
    }
    const int span = kWordValues - widest_gap;
    if (span > kLargestRawSpan)
        return std::nullopt;
    // Every height on the arc must be a whole number of steps above its start.
    for (int value = 0; value < kWordValues; ++value) {
        if (present.test(static_cast<std::size_t>(value)) &&
            static_cast<std::uint16_t>(value - arc_start) % kRawHeightStep != 0) {
            return std::nullopt;
        }
    }
    return RawRuleFit{static_cast<std::int16_t>(arc_start), span / kRawHeightStep};
}

std::optional<CellHeight> FirstLowerHeightMismatch(const HeightStore& store) {
    for (int i = 0; i < kCellCount; ++i) {
        if (store.LowerHeights[i] != LowerHeightOf(store.UpperHeights[i]))
            return CellAt(store.LowerHeights, i);
    }
    return std::nullopt;
}

PlaneAnalysis AnalysePlanes(const HeightStore& store) {
    const HeightPlane& upper = store.UpperHeights;
    PlaneAnalysis analysis;
    analysis.least = analysis.greatest = CellAt(upper, 0);
    for (int i = 0; i < kCellCount; ++i) {
        if (upper[i] < analysis.least.height)
            analysis.least = CellAt(upper, i);
        if (upper[i] > analysis.greatest.height)
            analysis.greatest = CellAt(upper, i);
    }
    analysis.lowerMismatch = FirstLowerHeightMismatch(store);
    if (analysis.lowerMismatch)
        return analysis;

    const auto present = HeightsPresent(upper);
    analysis.rawRule = FitRawRule(*present);
    analysis.pictureRule = FitPictureRule(*present);
    return analysis;
}

}  // namespace heightconv::cli
