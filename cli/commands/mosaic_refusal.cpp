#include "cli/commands/mosaic_refusal.h"

#include "cli/cli_messages.h"
#include "cli/commands/values_for_heights.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"

namespace heightconv::cli {

const HeightSet& HeightsOfBlocks::All() {
    std::call_once(once_, [this] {
        heights_ = std::make_unique<HeightSet>();
        blocks::BlockFileBuffer file;
        for (const blocks::BlockFile& block : blocks_.Files()) {
            if (block.bx >= grid_.columns || block.by >= grid_.rows)
                continue;
            try {
                const blocks::BlockBytes bytes = file.Read(block.path);
                for (int i = 0; i < kCellCount; ++i)
                    heights_->set(blocks::UpperHeightWord(bytes, i));
            } catch (const Error&) {
            }
        }
    });
    return *heights_;
}

std::string RefusalOf(blocks::BlockBytes bytes, const MosaicOptions& options,
                      HeightsOfBlocks& every_block, const std::string& rule_from) {
    auto store = std::make_unique<HeightStore>();
    const HeightsOfAll all = [&every_block]() -> const HeightSet& { return every_block.All(); };
    try {
        ParseConversionFile(bytes, *store);
    } catch (const Error& error) {
        return error.what();
    }
    try {
        if (options.values == CellValues::Samples)
            CheckSamplesForHeights(*store, options.rawBase, all);
        else
            CheckLevelsForHeights(*store, options.modifier, all);
    } catch (const Error& error) {
        return rule_from.empty() ? error.what()
                                 : messages::RuleFromManifest(error.what(), rule_from);
    }
    return messages::kUnknownFailure;
}

}  // namespace heightconv::cli
