#include "cli/option_advice.h"

#include <exception>

#include "blocks/tile_grid.h"
#include "cli/cli_messages.h"
#include "maps/map_failures.h"

namespace heightconv::cli {
namespace {

template <class Failure>
const Failure* As(const Error& error) {
    return dynamic_cast<const Failure*>(&error);
}

// The words added after the library's message, or nullptr for a failure that gets none.
const char* AdviceAfter(const Error& error) {
    if (As<maps::RasterKindUnknown>(error))
        return messages::kNameTheKind;
    if (As<blocks::PartialBlocksRefused>(error))
        return messages::kCropOrPad;
    if (As<maps::RasterInSubdatasets>(error))
        return messages::kOpenAsAnyRaster;
    if (As<maps::OnlyOneBand>(error))
        return messages::kLeaveTheBandOut;
    if (As<maps::BlockTooLargeUntrusted>(error))
        return messages::kTrustLiftsTheBound;
    if (As<maps::ReadIfTrusted>(error))
        return messages::kTrustReadsIt;
    if (As<maps::StandardInputNeedsDriver>(error))
        return messages::kStandardInputNeedsDriver;
    if (As<maps::LevelsNotScaled>(error))
        return messages::kScaleIsForSamples;
    if (As<maps::LevelsNotFilled>(error))
        return messages::kFillVoidsIsForElevations;
    return nullptr;
}

}  // namespace

std::string WithOptionAdvice(const Error& error) {
    if (const auto* refused = As<maps::ReadIfTrusted>(error); refused && refused->Because()) {
        try {
            std::rethrow_exception(refused->Because());
        } catch (const Error& because) {
            return refused->Before() + WithOptionAdvice(because) + messages::kTrustReadsIt;
        } catch (...) {
        }
    }
    if (const char* advice = AdviceAfter(error))
        return error.what() + std::string(advice);
    // The refusals that name an option in the middle, said whole in the command line's words.
    if (const auto* other = As<maps::RasterOfAnotherKind>(error)) {
        return other->Opening() + messages::RasterOfAnotherKindOrFormat(
                                      other->Kind(), other->Extension(), other->Driver());
    }
    if (const auto* needed = As<maps::ScaleNeeded>(error)) {
        return messages::RasterNeedsScaleOption(needed->dataType, needed->range, needed->source,
                                                needed->singlePrecision);
    }
    if (const auto* none = As<maps::NoScaleRange>(error)) {
        return none->onlyValue
                   ? messages::AutoScaleOfOneValueOption(*none->onlyValue, none->singlePrecision)
                   : messages::kAutoScaleWithoutValuesOption;
    }
    if (const auto* size = As<maps::RawMapSizeWrong>(error))
        return messages::RawMapSizeOption(size->actual, size->width, size->height, size->expected);
    return error.what();
}

}  // namespace heightconv::cli
