#include <memory>

#include "blocks/block_folder.h"
#include "blocks/preview_canvas.h"
#include "blocks/preview_reading.h"
#include "cli/command_table.h"
#include "cli/commands/preview_output.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"

namespace heightconv::cli {
namespace {

constexpr char kHelp[] = R"(Usage: heightconv-cli preview INPUT OUTPUT.png [OPTIONS]

Draws the upper heights of a conversion file, or of a folder of blocks named by --name, as
shaded relief, so that a transposed layout, a wrong base, a seam or a missing block shows at a
glance: a hillshade (light from the north-west, 45 degrees up) over a colour ramp from the least
to the greatest height of INPUT, from green low ground through sand and brown to white tops.
OUTPUT is an RGBA PNG of the map and nothing else, scaled down so that its longer side is
--size pixels and the other in proportion, or at the map's own size when that is smaller (one
block is 256 × 256 pixels); each pixel shows the cell under its centre. A folder's map is
(greatest bx + 1) × 256 by (greatest by + 1) × 256 cells, and the cells of a missing block are
transparent, every other pixel opaque. The PNG's text chunks "Least height" and "Greatest
height" hold the least and greatest height of INPUT. INPUT "-" reads one conversion file from
standard input, OUTPUT "-" writes standard output. "heightconv-cli tiles ... --preview FILE"
writes the same picture of the blocks it makes.

Options:
  --name PATTERN     a folder's block file names, as tiles makes them (default "{x}_{y}.conv")
  --size N           the picture's longer side in pixels, 1 to 4096 (default 1024)
  --grid             draws the block borders

Examples: heightconv-cli preview terrain.conv terrain-preview.png
          heightconv-cli preview blocks map-preview.png --grid
)";

constexpr char kDefaultNamePattern[] = "{x}_{y}.conv";

void RunPreview(const CommandLine& line, const CommandStreams&) {
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    CheckPreviewOutput(output);
    const int longest =
        line.Has(kSizeOption)
            ? static_cast<int>(ReadCountOption(line, kSizeOption, 1, kLargestPreviewSide))
            : kDefaultPreviewSide;
    const bool grid = line.Has(kGridFlag);
    const NamePattern pattern = ReadNamePatternOption(line, kDefaultNamePattern);

    if (input == kStandardStream || !IsFolder(input)) {
        if (line.Has(kNameOption))
            RefuseOptionValue(line, kNameOption, "is for a folder of blocks, not one file");
        const InputOperand file(input);
        RefuseOutputOverInput(file, output);
        PreviewCanvas canvas(PreviewPlan(kBlockSize, kBlockSize, longest));
        ForFile(file.Name(), [&] {
            BlockFileBuffer buffer;
            canvas.AddBlock(0, 0, buffer.Read(file.Path()));
        });
        WritePreviewOutput(canvas, grid, output);
        return;
    }
    const BlockFolder blocks = ForFile(input, [&] { return BlockFolder::List(input, pattern); });
    if (blocks.Files().empty())
        throw FileFailure(input,
                          messages::NoBlockFiles(line.Option(kNameOption, kDefaultNamePattern)));
    const TileGrid map = blocks.Grid(std::nullopt);
    RefuseNamesNotApart(line, pattern, map.columns, map.rows);
    auto canvas =
        std::make_unique<PreviewCanvas>(PreviewPlan(map.mapWidth, map.mapHeight, longest));
    AddBlockFiles(*canvas, blocks, ReadJobsOption(line));
    WritePreviewOutput(*canvas, grid, output);
}

}  // namespace

const Command& PreviewCommand() {
    static const Command kCommand{
        "preview",
        {"INPUT", "OUTPUT.png"},
        {kNameOption, kSizeOption},
        {kGridFlag},
        "draw a conversion file or a folder of blocks as shaded relief",
        kHelp,
        RunPreview,
    };
    return kCommand;
}

}  // namespace heightconv::cli
