#include "cli/commands/inspect_report.h"

#include <algorithm>
#include <sstream>

#include "cli/command_line.h"
#include "core/console_text.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/messages.h"
#include "core/start_settings.h"

namespace heightconv::cli {
namespace {

// The header of any conversion; only word 0 depends on the byte fields.
HeaderBlock UsualHeader() {
    return BuildHeader(kStartFirstByte, kStartSecondByte);
}

std::string Words(const HeaderBlock& header, int first) {
    std::string text;
    for (int w = first; w < kHeaderWordCount; ++w)
        text += (w == first ? "" : " ") + std::to_string(header[w]);
    return text;
}

std::string Place(const CellHeight& cell) {
    return messages::Place(cell.x, cell.y);
}

void ReportRawRule(std::ostream& out, const RawRuleFit& fit) {
    out << "rule: raw rule, raw base " << fit.highestBase << ", samples q × 64 with q in 0.."
        << fit.largestQuotient << "\n";
    // Each further base lies one step of 8 below the last. With highest base -8192 and largest
    // quotient 1022 there are 2 others, printed as -8200 down to -8208.
    const int others = fit.OtherBaseCount();
    if (others == 0)
        return;
    // Worked out in 32 bits, so a base below the 16-bit range is printed as it is: -32768 is
    // followed by -32776, not by 32760.
    const std::int32_t next = fit.highestBase - kRawHeightStep;
    const std::int32_t last = fit.highestBase - kRawHeightStep * others;
    if (others == 1)
        out << "  other raw base that fits: " << next;
    else
        out << "  other raw bases that fit: " << next << " down to " << last << " in steps of "
            << kRawHeightStep;
    out << " (the lowest height then comes from a sample above 0)\n";
}

void ReportPictureRule(std::ostream& out, const PictureRuleFit& fit) {
    out << "rule: picture rule, height modifier " << fit.modifier << ", levels ";
    if (fit.modifier == 0)
        out << "any";
    else
        out << fit.leastLevel << ".." << fit.greatestLevel;
    if (fit.otherModifiers == 1)
        out << " (1 other modifier fits too)";
    else if (fit.otherModifiers > 1)
        out << " (" << fit.otherModifiers << " other modifiers fit too)";
    out << "\n";
}

}  // namespace

std::string InspectReport(const std::string& path, const HeightStore& store,
                          const PlaneAnalysis& analysis) {
    std::ostringstream out;
    const HeaderBlock& header = store.HeaderWords;
    const HeaderBytes bytes = SplitHeaderWord(header[0]);
    // The name as the user wrote it, but never a control character raw to the terminal.
    out << "file: " << PlainText(path) << " (" << kConversionFileSize << " bytes)\n";
    out << "header words: " << Words(header, 0) << "\n";
    out << "  word 0 = first byte " << bytes.first << " + 256 × second byte " << bytes.second
        << "\n";
    if (!HasUsualHeaderTail(header))
        out << "  words 1..8 differ from those every conversion writes: " << Words(UsualHeader(), 1)
            << "\n";
    out << "upper heights: least " << analysis.least.height << " at " << Place(analysis.least)
        << ", greatest " << analysis.greatest.height << " at " << Place(analysis.greatest) << "\n";
    if (analysis.lowerMismatch) {
        const CellHeight& cell = *analysis.lowerMismatch;
        out << "lower heights: not every one is its upper height less " << kLowerHeightOffset
            << ": the first is " << cell.height << " at " << Place(cell) << "\n";
        out << "rule: neither rule makes such lower heights\n";
        return out.str();
    }
    out << "lower heights: every one is its upper height less " << kLowerHeightOffset << "\n";
    if (analysis.rawRule)
        ReportRawRule(out, *analysis.rawRule);
    if (analysis.pictureRule)
        ReportPictureRule(out, *analysis.pictureRule);
    if (!analysis.rawRule && !analysis.pictureRule)
        out << "rule: neither the raw rule nor the picture rule gives these upper heights\n";
    return out.str();
}

}  // namespace heightconv::cli
