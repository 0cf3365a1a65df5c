#include <memory>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/values_for_heights.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/shared_options.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/little_endian.h"
#include "maps/png_file.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli export CONVERSION_FILE OUTPUT [OPTIONS]

Writes the raw samples that the raw rule with the given base turns into the file's upper
heights, so that "heightconv-cli convert OUTPUT NEW_FILE --raw-base B" (with the same
--layout) makes NEW_FILE equal to CONVERSION_FILE byte for byte. OUTPUT's kind by its extension
or --format:
  .png            a 256 × 256 16-bit grey picture, pixel (x, y) = cell (x, y)
  .raw .r16 .bin  65,536 little-endian samples in --layout's order
Height B + 8q becomes sample q × 64 (q = 1024 becomes 65,504). A file that no conversion with
base B can give is refused, naming the first cell that does not fit and, when there is one,
a base that would. When the header's first word is not the default, a note on stderr gives the
--first-byte and --second-byte that reproduce it. CONVERSION_FILE "-" reads standard input,
OUTPUT "-" writes standard output (give --format). OUTPUT may not be CONVERSION_FILE itself.

)";

constexpr char kNotes[] = R"(
Example: heightconv-cli export terrain.conv terrain-heights.png --raw-base -8192
)";

constexpr Option kOutputFormat{
    .name = kFormatOption, .valueName = "png|raw", .help = "OUTPUT's kind, whatever its name says"};

// Samples [x][y] that the raw rule with `base` turns into the upper heights.
std::unique_ptr<SampleGrid> SamplesFor(const HeightPlane& upper_heights, std::int32_t base) {
    auto samples = std::make_unique<SampleGrid>();
    // The heights are stored row by row: index 515 is x = 3, y = 2 and goes to samples[3][2]. With
    // base -8192, a height of -7392 has quotient 100 and becomes sample 6400.
    for (int i = 0; i < kCellCount; ++i) {
        // The 0 stands in for a height with no quotient, which would quietly change the data;
        // RunExport rules that out by calling CheckRawRuleBack first.
        const int quotient = RawQuotientOf(upper_heights[i], base).value_or(0);
        (*samples)[i % kBlockSize][i / kBlockSize] = RawSampleForQuotient(quotient);
    }
    return samples;
}

// The raw file's bytes: columns lists samples[0][0..255] first, as the window reads a block;
// rows lists samples[0..255][0] first.
std::vector<std::byte> RawSampleBytes(const SampleGrid& samples, CellOrder order) {
    std::vector<std::byte> bytes(kWordBytes * kCellCount);
    std::byte* out = bytes.data();
    for (int a = 0; a < kBlockSize; ++a) {
        for (int b = 0; b < kBlockSize; ++b)
            out = PutWord(out, order == CellOrder::Columns ? samples[a][b] : samples[b][a]);
    }
    return bytes;
}

void RunExport(const CommandLine& line, const CommandStreams& streams) {
    const std::string& output = line.operands[1];
    const std::int32_t base = ReadIntegerOption(line, kRawBase);
    const FileKind output_kind = KindOfOperand(line, output, {kPngFormat, kRawFormat}, true);
    if (output_kind != FileKind::Png && output_kind != FileKind::Raw)
        RefuseExtension(output, kExportOutputs);
    if (output_kind != FileKind::Raw && line.Has(kLayoutOption))
        RefuseOptionValue(line, kLayoutOption,
                          "is for raw files only: " + std::string(OwnerOfOrder(output_kind)) +
                              " has its own order");
    const CellOrder order = ReadLayoutOption(line);

    RefuseOutputWithoutFolder(output);
    const InputOperand input(line.operands[0]);
    RefuseOutputOverInput(input, output);
    auto store = std::make_unique<HeightStore>();
    ForFile(input.Name(), [&] {
        ReadConversionFile(input.Path(), *store);
        CheckSamplesForHeights(*store, base);
    });
    const auto samples = SamplesFor(store->UpperHeights, base);
    if (output_kind == FileKind::Png) {
        WriteOutput(output, ForFile(output, [&] { return maps::EncodePngSamples(*samples); }), 1);
    } else {
        WriteOutput(output, RawSampleBytes(*samples, order), kWordBytes);
    }

    const std::uint16_t usual_first_word = BuildHeader(kStartFirstByte, kStartSecondByte)[0];
    if (store->HeaderWords[0] != usual_first_word) {
        const HeaderBytes bytes = SplitHeaderWord(store->HeaderWords[0]);
        WriteNote(streams.messages, "",
                  messages::HeaderNeedsByteOptions(bytes.first, bytes.second));
    }
}

}  // namespace

const Command& ExportCommand() {
    static const Command kCommand{
        "export",
        {"CONVERSION_FILE", "OUTPUT"},
        {
            {kRawBase, "raw base (default {default}; an integer as convert reads it)"},
            {kBlockLayout,
             "order of a raw OUTPUT's samples (default {default}, as the window reads):\n"
             "columns - the first 256 samples are column x = 0\n"
             "rows    - the first 256 samples are row y = 0"},
            {kOutputFormat},
        },
        "write the raw samples that convert back to the same file",
        kHelp,
        kNotes,
        RunExport,
    };
    return kCommand;
}

}  // namespace heightconv::cli
