#include <QFile>
#include <memory>
#include <utility>

#include "cli/commands.h"
#include "cli/file_kind.h"
#include "cli/png_file.h"
#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/error.h"
#include "core/height_listing.h"
#include "core/integer_text.h"
#include "core/messages.h"
#include "core/raw_height_file.h"
#include "picture/picture.h"

namespace heightconv::cli {
namespace {

// An icon or a metafile can be shown but not sampled: the window's "Parse image" message.
[[noreturn]] void RefuseShowOnlyPicture() {
    throw Error(messages::kNotABitmap);
}

// Picture levels of a bitmap or an 8-bit PNG, as "Open Picture" and "Parse image" take them.
// A 16-bit grey PNG's samples land in `samples` instead; returns whether they did.
bool ReadPictureOrSamples(const std::string& path, FileKind kind, HeightStore& store) {
    if (kind == FileKind::Bitmap) {
        SampleHeightmap(LoadPicture(QFile::decodeName(path.c_str())), store.Heightmap);
        return false;
    }
    PngContent png = ReadPngFile(path);
    if (png.holdsSamples) {
        store.RawSamples = *png.samples;
        return true;
    }
    SampleHeightmap(png.picture, store.Heightmap);
    return false;
}

void PlaceRowsAsColumns(SampleGrid& samples) {
    for (int a = 0; a < kBlockSize; ++a) {
        for (int b = a + 1; b < kBlockSize; ++b)
            std::swap(samples[a][b], samples[b][a]);
    }
}

bool ReadsRows(const CommandLine& line) {
    const std::string layout = line.Option(kLayoutOption, kColumnsLayout);
    if (layout != kColumnsLayout && layout != kRowsLayout)
        throw UsageError("--layout takes columns or rows, not '" + layout + "'", line.command);
    return layout == kRowsLayout;
}

}  // namespace

void RunConvert(const CommandLine& line) {
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    const bool reads_rows = ReadsRows(line);
    const FileKind kind = FileKindOf(input);
    if (kind == FileKind::Other)
        RefuseExtension(input, kConvertInputs);
    if (kind == FileKind::ShowOnly)
        RefuseShowOnlyPicture();
    const std::int32_t modifier = ReadIntegerField(line.Option(kModifierOption, kDefaultModifier));
    const std::int32_t raw_base = ReadIntegerField(line.Option(kRawBaseOption, kDefaultRawBase));
    const std::string first_byte = line.Option(kFirstByteOption, kDefaultFirstByte);
    const std::string second_byte = line.Option(kSecondByteOption, kDefaultSecondByte);

    auto store = std::make_unique<HeightStore>();
    if (kind == FileKind::Raw) {
        // The window's raw page reads the header fields before the file.
        store->HeaderWords = BuildHeader(first_byte, second_byte);
        ReadRawHeightFile(store->RawSamples, input);
        if (reads_rows)
            PlaceRowsAsColumns(store->RawSamples);
        ConvertRawSamples(*store, raw_base);
    } else if (ReadPictureOrSamples(input, kind, *store)) {
        store->HeaderWords = BuildHeader(first_byte, second_byte);
        ConvertRawSamples(*store, raw_base);
    } else {
        // The window's picture page: open, parse, then build the header and convert.
        store->HeaderWords = BuildHeader(first_byte, second_byte);
        ConvertHeightmap(*store, modifier);
    }
    WriteConversionFile(*store, output, WriteMode::ReplaceWhenComplete);
}

void RunListing(const CommandLine& line) {
    const std::string& input = line.operands[0];
    const std::string& output = line.operands[1];
    const FileKind kind = FileKindOf(input);
    if (kind == FileKind::ShowOnly)
        RefuseShowOnlyPicture();
    if (kind != FileKind::Bitmap && kind != FileKind::Png)
        RefuseExtension(input, kListingInputs);
    auto store = std::make_unique<HeightStore>();
    if (ReadPictureOrSamples(input, kind, *store)) {
        throw Error(messages::SamplesNotLevels(input));
    }
    WriteHeightListing(*store, output, WriteMode::ReplaceWhenComplete);
}

}  // namespace heightconv::cli
