#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/map_cells.h"

namespace heightconv::blocks {

// A sample that the raw rule's way back never gives (it gives multiples of 64, and 65,504), so
// that a cell holding it can only have been filled in for a missing block.
inline constexpr std::uint16_t kSampleNeverGivenBack = 1;

// The way back of a rule for whole blocks, from heights to the values they were made of: from a
// conversion file's records, the raw samples that export writes (base + 8q becomes q x 64) or
// the picture levels (level = 256 + height / modifier) whose conversion gives the records'
// upper heights.
class HeightsToValues {
  public:
    static HeightsToValues RawRule(std::int32_t raw_base);
    static HeightsToValues PictureRule(std::int32_t height_modifier);

    // Samples (the raw rule) or levels (the picture rule).
    CellValues Values() const {
        return levelOfHeight_ == nullptr ? CellValues::Samples : CellValues::Levels;
    }

    // The 256 records of one line of a block, from `records`: the sample or level of each cell
    // into `out`. False when a record does not start with 0, a lower height is not its upper
    // height less 32, or an upper height is one the rule cannot give back (its cell's value is
    // then meaningless).
    bool SamplesOf(const std::byte* records, std::uint16_t* out) const;
    bool LevelsOf(const std::byte* records, std::uint8_t* out) const;

  private:
    std::uint16_t base_ = 0;
    // The sample of each quotient 0..1024, from the rules' own inverse.
    std::shared_ptr<const std::vector<std::uint16_t>> sampleOfQuotient_;
    // The least level whose height is each 16-bit upper height word, or -1 for none.
    std::shared_ptr<const std::vector<std::int16_t>> levelOfHeight_;
};

}  // namespace heightconv::blocks
