/*
 * Carries out two commands on a conversion file: one prints a report on it, the other turns its
 * upper heights back into raw samples and writes them as a PNG or a raw file. The export first
 * proves that those samples would convert back to the same file, and opens its output only after
 * that. Planes are indexed row by row but sample grids by [x][y], so the samples are transposed on
 * the way.
 */
#include <memory>

#include "cli/commands.h"
#include "cli/file_kind.h"
#include "cli/inspect_report.h"
#include "cli/plane_analysis.h"
#include "cli/png_file.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/integer_text.h"
#include "core/little_endian.h"
#include "core/messages.h"

namespace heightconv::cli {
namespace {

// Throws Error unless converting samples with `base` and the header's own bytes gives the file
// back exactly.
void CheckConvertibleBack(const HeightStore& store, std::int32_t base) {
    if (!HasUsualHeaderTail(store.HeaderWords))
        throw Error(messages::kUnusualHeaderTail);
    // The lower plane is not exported, so each lower height must follow from the upper one. The
    // cast brings the difference back to 16 bits before the comparison.
    for (int i = 0; i < kCellCount; ++i) {
        const auto expected = static_cast<std::int16_t>(store.UpperHeights[i] - kLowerHeightOffset);
        if (store.LowerHeights[i] != expected) {
            throw Error(messages::LowerHeightNotFromUpper(
                i % kBlockSize, i / kBlockSize, store.LowerHeights[i], kLowerHeightOffset));
        }
    }
    const auto cell = FirstCellNotFromBase(store.UpperHeights, base);
    if (!cell)
        return;
    std::string message =
        messages::UpperHeightNotFromBase(cell->x, cell->y, cell->height, base, kLargestRawQuotient);
    // The refusal still helps: it names a base that fits all upper heights, or says that none
    // does.
    if (const auto fit = FitRawRule(store.UpperHeights))
        message += "; raw base " + std::to_string(fit->highestBase) + " would";
    else
        message += "; no raw base gives every height of this file";
    throw Error(message);
}

// Samples [x][y] that the raw rule with `base` turns into the upper heights.
std::unique_ptr<SampleGrid> SamplesFor(const HeightPlane& upper_heights, std::int32_t base) {
    auto samples = std::make_unique<SampleGrid>();
    // Cell 258 has x = 258 % 256 = 2 and y = 258 / 256 = 1, so it goes to samples[2][1], which the
    // raw file lists at index 2 * 256 + 1 = 513.
    for (int i = 0; i < kCellCount; ++i) {
        // Needs CheckConvertibleBack to have passed with the same base: the fallback 0 would
        // otherwise hide a height that has no quotient.
        const int quotient = RawQuotientOf(upper_heights[i], base).value_or(0);
        (*samples)[i % kBlockSize][i / kBlockSize] = RawSampleForQuotient(quotient);
    }
    return samples;
}

// The window's layout: samples[k / 256][k % 256] is the k-th sample of the file.
void WriteRawSamples(const SampleGrid& samples, const std::string& path) {
    std::vector<std::byte> bytes(kWordBytes * kCellCount);
    std::byte* out = bytes.data();
    for (const auto& column : samples) {
        for (const std::uint16_t sample : column)
            out = PutWord(out, sample);
    }
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(bytes, kWordBytes);
    file.Close();
}

}  // namespace

void RunInspect(const CommandLine& line, std::ostream& report) {
    const std::string& path = line.operands[0];
    auto store = std::make_unique<HeightStore>();
    ReadConversionFile(path, *store);
    report << InspectReport(path, *store, AnalysePlanes(*store));
}

void RunExport(const CommandLine& line, std::ostream& notes) {
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    // The base and the output's extension are settled before the input is read, so a wrong
    // argument fails early.
    const std::int32_t base = ReadIntegerField(line.Option(kRawBaseOption, kDefaultRawBase));
    const FileKind output_kind = FileKindOf(output);
    if (output_kind != FileKind::Png && output_kind != FileKind::Raw)
        RefuseExtension(output, kExportOutputs);

    auto store = std::make_unique<HeightStore>();
    ReadConversionFile(input, *store);
    CheckConvertibleBack(*store, base);
    const auto samples = SamplesFor(store->UpperHeights, base);
    if (output_kind == FileKind::Png)
        WritePngSamples(*samples, output);
    else
        WriteRawSamples(*samples, output);

    // Samples carry no header, so a first word other than the default one would be lost; the note
    // gives the options that restore it. It comes after the write, so a failed export prints none.
    const std::uint16_t usual_first_word = BuildHeader(kDefaultFirstByte, kDefaultSecondByte)[0];
    if (store->HeaderWords[0] != usual_first_word) {
        const HeaderBytes bytes = HeaderBytesOf(store->HeaderWords[0]);
        notes << kProgramName << ": note: to convert back, add --first-byte " << bytes.first
              << " --second-byte " << bytes.second << "\n";
    }
}

}  // namespace heightconv::cli
