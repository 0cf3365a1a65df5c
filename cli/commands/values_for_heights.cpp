#include "cli/commands/values_for_heights.h"

#include <bitset>
#include <memory>
#include <optional>

#include "cli/cli_messages.h"
#include "cli/commands/plane_analysis.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/map_cells.h"

namespace heightconv::cli {
namespace {

constexpr int kLeastLevel = 0;

void CheckHeaderAndLowerHeights(const HeightStore& store) {
    if (!HasUsualHeaderTail(store.HeaderWords))
        throw Error(messages::kUnusualHeaderTail);
    if (const auto cell = FirstLowerHeightMismatch(store)) {
        throw Error(
            messages::LowerHeightNotFromUpper(cell->x, cell->y, cell->height, kLowerHeightOffset));
    }
}

}  // namespace

void CheckSamplesForHeights(const HeightStore& store, std::int32_t base, const HeightsOfAll& all) {
    CheckHeaderAndLowerHeights(store);
    const auto cell = FirstCellNotFromBase(store.UpperHeights, base);
    if (!cell)
        return;
    std::optional<int> working_base;
    if (const auto fit = all ? FitRawRule(all()) : FitRawRule(store.UpperHeights))
        working_base = fit->highestBase;
    throw Error(messages::UpperHeightNotFromBase(
        cell->x, cell->y, cell->height, base, kLargestRawQuotient, working_base,
        all ? messages::kTheseBlocks : messages::kThisFile));
}

void CheckLevelsForHeights(const HeightStore& store, std::int32_t modifier,
                           const HeightsOfAll& all) {
    CheckHeaderAndLowerHeights(store);
    auto given = std::make_unique<std::bitset<1 << 16>>();
    for (int level = kLeastLevel; level <= kLargestLevel; ++level) {
        given->set(static_cast<std::uint16_t>(
            PictureRuleHeight(static_cast<std::uint8_t>(level), modifier)));
    }
    for (int i = 0; i < kCellCount; ++i) {
        const std::int16_t height = store.UpperHeights[i];
        if (given->test(static_cast<std::uint16_t>(height)))
            continue;
        std::optional<int> working_modifier;
        if (const auto fit = all ? FitPictureRule(all()) : AnalysePlanes(store).pictureRule)
            working_modifier = fit->modifier;
        throw Error(messages::UpperHeightNotFromModifier(
            i % kBlockSize, i / kBlockSize, height, modifier, kLeastLevel, kLargestLevel,
            working_modifier, all ? messages::kTheseBlocks : messages::kThisFile));
    }
}

}  // namespace heightconv::cli
