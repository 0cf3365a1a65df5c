#include "blocks/heights_to_values.h"

#include <algorithm>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_store.h"
#include "core/little_endian.h"
#include "core/map_cells.h"

namespace heightconv::blocks {
namespace {

constexpr unsigned kStepMask = kRawHeightStep - 1;
constexpr unsigned kStepShift = 3;  // dividing by kRawHeightStep
static_assert(1 << kStepShift == kRawHeightStep);
constexpr unsigned kLargestOffset = kRawHeightStep * kLargestRawQuotient;
constexpr std::size_t kUpperAt = kWordBytes;
constexpr std::size_t kLowerAt = 2 * kWordBytes;

// The word of a record, unchecked: the records lie in a whole block.
std::uint16_t WordAt(const std::byte* record, std::size_t at) {
    return GetWord(record + at);
}

// What is wrong with a record apart from its upper height: a first word that is not 0, a lower
// height that is not the upper less 32 (16-bit wrap). Zero for none.
unsigned RecordFault(const std::byte* record, std::uint16_t upper) {
    const auto expected_lower = static_cast<std::uint16_t>(upper - kLowerHeightOffset);
    return WordAt(record, 0) | static_cast<unsigned>(WordAt(record, kLowerAt) ^ expected_lower);
}

}  // namespace

HeightsToValues HeightsToValues::RawRule(std::int32_t raw_base) {
    HeightsToValues back;
    back.base_ = static_cast<std::uint16_t>(raw_base);
    auto samples = std::make_shared<std::vector<std::uint16_t>>(kLargestRawQuotient + 1);
    for (int q = 0; q <= kLargestRawQuotient; ++q)
        (*samples)[q] = RawSampleForQuotient(q);
    back.sampleOfQuotient_ = std::move(samples);
    return back;
}

HeightsToValues HeightsToValues::PictureRule(std::int32_t height_modifier) {
    HeightsToValues back;
    auto levels = std::make_shared<std::vector<std::int16_t>>(kWordValues, -1);
    // From the greatest level down, so that the least level giving a height stays.
    for (int level = kLargestLevel; level >= 0; --level) {
        const auto height = static_cast<std::uint16_t>(
            PictureRuleHeight(static_cast<std::uint8_t>(level), height_modifier));
        (*levels)[height] = static_cast<std::int16_t>(level);
    }
    back.levelOfHeight_ = std::move(levels);
    return back;
}

bool HeightsToValues::SamplesOf(const std::byte* records, std::uint16_t* out) const {
    const std::uint16_t* sample_of = sampleOfQuotient_->data();
    unsigned fault = 0;
    for (int x = 0; x < kBlockSize; ++x, records += kRecordBytes) {
        const std::uint16_t upper = WordAt(records, kUpperAt);
        const unsigned offset = static_cast<std::uint16_t>(upper - base_);
        fault |= RecordFault(records, upper) | (offset & kStepMask) |
                 static_cast<unsigned>(offset > kLargestOffset);
        out[x] = sample_of[std::min(offset >> kStepShift, unsigned{kLargestRawQuotient})];
    }
    return fault == 0;
}

bool HeightsToValues::LevelsOf(const std::byte* records, std::uint8_t* out) const {
    const std::int16_t* level_of = levelOfHeight_->data();
    unsigned fault = 0;
    for (int x = 0; x < kBlockSize; ++x, records += kRecordBytes) {
        const std::uint16_t upper = WordAt(records, kUpperAt);
        const std::int16_t level = level_of[upper];
        fault |= RecordFault(records, upper) | static_cast<unsigned>(level < 0);
        out[x] = static_cast<std::uint8_t>(level);
    }
    return fault == 0;
}

}  // namespace heightconv::blocks
