#include <memory>

#include "cli/cli_messages.h"
#include "cli/command_table.h"
#include "cli/commands/block_input.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "cli/option_values.h"
#include "cli/sample_options.h"
#include "cli/shared_options.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"

namespace heightconv::cli {
namespace {

// The defaults are written out in this text, so a change to kDefaultModifier, kDefaultRawBase or
// the default header bytes has to be repeated here.
constexpr char kHelp[] = R"(Usage: heightconv-cli convert INPUT OUTPUT [OPTIONS]

Makes the conversion file OUTPUT from INPUT, whose kind its extension (any case) or --format
tells:
  .bmp            the top-left 256 × 256 pixels as grey levels, then the picture rule:
                  upper height = (level - 256) × modifier
  .png (8-bit)    grey, palette or colour, the same as a bitmap; transparency is ignored
  .png (16-bit grey)
                  pixel (x, y) is the sample of cell (x, y), then the raw rule:
                  upper height = raw base + 8 × round(sample / 64), ties to even
                  (16-bit colour PNGs are refused)
  .raw .r16 .bin  65,536 little-endian 16-bit samples, then the raw rule
  .tif .tiff .hgt .asc .vrt
                  a raster read through GDAL (GeoTIFF, SRTM tile, Esri ASCII grid, VRT; with
                  --format gdal any raster GDAL opens): its first band, its georeferencing
                  ignored. UInt16 values are samples (raw rule), Byte values levels (picture
                  rule); Int16, Int32, UInt32, Float32 and Float64 values need --scale
Cells beyond a smaller picture read as 0. Every lower height is its upper height less 32;
heights wrap to 16 bits. .ico, .emf and .wmf cannot be sampled and are refused. Only the first
block of a larger input is used, as the window does, with a note on stderr: "tiles" converts a
whole map. INPUT "-" reads standard input (give --format), OUTPUT "-" writes standard output.
OUTPUT may not be INPUT itself.

)";

constexpr char kNotes[] =
    R"(Integers are read as the window reads its fields: decimal, or hex after "$", "x" or "0x",
within 32 bits (hex: up to eight digits, "$FFFFFFFF" is -1). Of the modifier and the raw base
the low 16 bits count, of each byte the low 8: unlike the window's boxes, nothing pulls them
into a range (the window clamps the modifier to 1..255 when its box loses the focus).

Examples: heightconv-cli convert terrain.r16 terrain.conv --layout rows --raw-base 0
          heightconv-cli convert - terrain.conv --format png < heights.png
          heightconv-cli convert N45E006.hgt terrain.conv --scale -500 8500
)";

void RunConvert(const CommandLine& line, const CommandStreams& streams) {
    const std::string& output = line.operands[1];
    const FileKind kind =
        KindOfOperand(line, line.operands[0], {kBitmapFormat, kPngFormat, kRawFormat, kGdalFormat});
    if (kind == FileKind::Other)
        RefuseExtension(line.operands[0], kConvertInputs);
    if (kind == FileKind::ShowOnly)
        throw FileFailure(line.operands[0], messages::kNotABitmap);
    if (kind != FileKind::Raw && line.Has(kLayoutOption))
        RefuseOptionValue(
            line, kLayoutOption,
            "is for raw files only: " + std::string(OwnerOfOrder(kind)) + " has its own order");
    const CellOrder order = ReadLayoutOption(line);
    const maps::RasterChoices choices = ReadSampleOptions(line, kind);
    const std::int32_t modifier = ReadIntegerOption(line, kModifier);
    const std::int32_t raw_base = ReadIntegerOption(line, kRawBase);
    const HeaderBlock header = ReadHeaderOptions(line);

    RefuseOutputWithoutFolder(output);
    const InputOperand input(line.operands[0]);
    RefuseOutputOverInput(input, output);
    auto store = std::make_unique<HeightStore>();
    const CellValues content = ForFile(input.Name(), [&] {
        return ReadBlock(input, kind, order, choices, *store, streams.messages);
    });
    store->HeaderWords = header;
    if (content == CellValues::Samples)
        ConvertRawSamples(*store, raw_base);
    else
        ConvertHeightmap(*store, modifier);
    WriteOutput(output, ConversionFileBytes(*store), kWordBytes);
}

}  // namespace

const Command& ConvertCommand() {
    static const Command kCommand{
        "convert",
        {"INPUT", "OUTPUT"},
        {
            {kModifier, "height modifier of the picture rule (default {default})"},
            {kRawBase, "raw base of the raw rule (default {default})"},
            {kFirstByte, "first byte of the header's first word (default \"{default}\")"},
            {kSecondByte, "second byte of the header's first word (default \"{default}\")"},
            {kBlockLayout,
             "order of the samples in a raw file (default {default}):\n"
             "columns - the first 256 samples fill column x = 0, as the window reads\n"
             "rows    - the first 256 samples fill row y = 0, as most terrain tools write\n"
             "(refused for pictures, which have their own)"},
            {kInputFormat},
            {kScale,
             kScaleRuleHelp + std::string("of the whole input. For rasters, 16-bit grey PNGs and "
                                          "raw files")},
            {kBand},
            {kNodataSample},
            {kFillVoids,
             "fills a raster's nodata cells and NaN first, from the valid cells around\n"
             "them, as tiles --fill-voids does (the first block alone as it lies in the\n"
             "whole raster)"},
            {kTrustRaster},
        },
        "make a conversion file from a picture, raw samples or a raster",
        kHelp,
        kNotes,
        RunConvert,
    };
    return kCommand;
}

}  // namespace heightconv::cli
