#include <memory>
#include <span>

#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/block_input.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "core/height_listing.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli listing PICTURE OUTPUT [OPTIONS]

Samples the top-left 256 × 256 pixels of PICTURE (.bmp or 8-bit .png) into grey levels and
writes one line "x=X y=Y height=LEVEL" per cell, x outer and y inner, as the window's
"Save heightmap to..." does. PICTURE "-" reads standard input (give --format), OUTPUT "-"
writes standard output.

)";

constexpr char kNotes[] = R"(
Example: heightconv-cli listing terrain.bmp terrain.txt
)";

constexpr Option kPictureFormat{.name = kFormatOption,
                                .valueName = "bmp|png",
                                .help = "PICTURE's kind, whatever its name says"};

void RunListing(const CommandLine& line, const CommandStreams& streams) {
    const std::string& output = line.operands[1];
    const FileKind kind = KindOfOperand(line, line.operands[0], {kBitmapFormat, kPngFormat});
    if (kind == FileKind::ShowOnly)
        throw FileFailure(line.operands[0], messages::kNotABitmap);
    if (kind != FileKind::Bitmap && kind != FileKind::Png)
        RefuseExtension(line.operands[0], kListingInputs);

    RefuseOutputWithoutFolder(output);
    const InputOperand input(line.operands[0]);
    RefuseOutputOverInput(input, output);
    auto store = std::make_unique<HeightStore>();
    const CellValues content = ForFile(input.Name(), [&] {
        return ReadBlock(input, kind, CellOrder::Columns, {}, *store, streams.messages);
    });
    if (content == CellValues::Samples)
        throw FileFailure(input.Name(), messages::kSamplesNotLevels);
    const std::string text = HeightListingText(store->Heightmap);
    WriteOutput(output, std::as_bytes(std::span(text)), 1);
}

}  // namespace

const Command& ListingCommand() {
    static const Command kCommand{
        "listing",
        {"PICTURE", "OUTPUT"},
        {{kPictureFormat}},
        "write the picture's sampled levels as text lines",
        kHelp,
        kNotes,
        RunListing,
    };
    return kCommand;
}

}  // namespace heightconv::cli
