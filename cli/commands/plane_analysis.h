#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "core/height_store.h"

namespace heightconv::cli {

struct CellHeight {
    int x = 0;
    int y = 0;
    std::int16_t height = 0;
};

// Every upper height is base + 8q (16-bit wrap) with q in 0..largest_quotient, and the lowest
// height is q = 0. Bases 8, 16, ... 8 * (1024 - largest_quotient) lower fit as well.
struct RawRuleFit {
    std::int16_t highestBase = 0;
    int largestQuotient = 0;
    int OtherBaseCount() const;
};

// Every upper height is (level - 256) * modifier (16-bit wrap) with level in
// least_level..greatest_level. `other_modifiers` counts further modifiers that fit too.
struct PictureRuleFit {
    std::int16_t modifier = 0;
    int leastLevel = 0;
    int greatestLevel = 0;
    int otherModifiers = 0;
};

// What a conversion file's planes say about how they were made.
struct PlaneAnalysis {
    CellHeight least;     // the first cell, in file order, with the least upper height
    CellHeight greatest;  // likewise with the greatest
    // The first cell whose lower height is not its upper height less 32.
    std::optional<CellHeight> lowerMismatch;
    std::optional<RawRuleFit> rawRule;
    std::optional<PictureRuleFit> pictureRule;
};

PlaneAnalysis AnalysePlanes(const HeightStore& store);

// The raw rule alone, which is cheaper to look for than both.
std::optional<RawRuleFit> FitRawRule(const HeightPlane& upper_heights);

// Which of the 65,536 upper height words are present: of one file, or of many blocks at once.
using HeightSet = std::bitset<1 << 16>;
void AddHeights(const HeightPlane& upper_heights, HeightSet& present);
// Either rule for the heights present: a base or a modifier that gives every one of them.
std::optional<RawRuleFit> FitRawRule(const HeightSet& present);
std::optional<PictureRuleFit> FitPictureRule(const HeightSet& present);

// The first cell, in file order, whose upper height `base` cannot give (not base + 8q with q in
// 0..1024).
std::optional<CellHeight> FirstCellNotFromBase(const HeightPlane& upper_heights, std::int32_t base);

// The first cell, in file order, whose lower height is not its upper height less 32.
std::optional<CellHeight> FirstLowerHeightMismatch(const HeightStore& store);

}  // namespace heightconv::cli
