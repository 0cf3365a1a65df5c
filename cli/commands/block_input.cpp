#include "cli/commands/block_input.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "cli/cli_messages.h"
#include "core/error.h"
#include "core/raw_height_file.h"
#include "maps/gdal_loader.h"
#include "maps/map_failures.h"
#include "maps/picture_map_reader.h"
#include "maps/png_file.h"
#include "maps/scaled_map_reader.h"
#include "picture/bitmap/picture_file.h"
#include "picture/bitmap/pixel_buffer.h"
#include "picture/bitmap/pixel_levels.h"

namespace heightconv::cli {
namespace {

// A raw file in row order fills the grid's rows: swap it into the window's [x][y].
void PlaceRowsAsColumns(SampleGrid& samples) {
    // b starts above a so that each pair is swapped once; a full inner loop would swap it back.
    for (int a = 0; a < kBlockSize; ++a) {
        for (int b = a + 1; b < kBlockSize; ++b)
            std::swap(samples[a][b], samples[b][a]);
    }
}

void NoteLargerPicture(const InputOperand& input, int width, int height, std::ostream& notes) {
    if (width > kBlockSize || height > kBlockSize)
        WriteNote(notes, input.Name(), messages::PictureLargerThanBlock(width, height));
}

// The scale that --scale names, the range of `whole_input` for auto.
maps::SampleScale ChosenScale(const maps::ScaleChoice& choice,
                              const std::function<maps::ValueRange()>& whole_input) {
    return choice.mode == maps::ScaleMode::Auto ? maps::AutoScale(whole_input()) : choice.given;
}

// Cells (x, y) with x < width and y < height through the scale; those beyond stay 0.
void ScaleSamples(SampleGrid& samples, int width, int height, const maps::SampleScale& scale) {
    const auto table = maps::MakeSampleTable({scale, std::nullopt, 0});
    for (int x = 0; x < std::min(width, kBlockSize); ++x) {
        for (int y = 0; y < std::min(height, kBlockSize); ++y)
            samples[x][y] = (*table)[samples[x][y]];
    }
}

// Cells of a band's block into a grid [x][y], 0 beyond the cells present.
template <class Cell, class Grid>
void PlaceBlock(const BandBlock<Cell>& block, Grid& grid) {
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            // The block is stored line by line while the grid is indexed [x][y]: with a stride of
            // 256, cell (3, 2) comes from first[515]. The test comes first so that nothing outside
            // the block is read.
            const bool present = y < block.lines && x < block.cellsPerLine;
            grid[x][y] = present ? block.first[y * block.lineStride + x] : 0;
        }
    }
}

CellValues ReadRasterBlock(const InputOperand& input, maps::RasterChoices choices,
                           HeightStore& store, std::ostream& notes) {
    choices.firstBlockOnly = true;
    choices.standardInput = input.IsStandardInput();
    const auto map = maps::OpenRasterMap(input.Path(), choices);
    const auto band = map->NewBand();
    map->ReadBand(0, *band);
    NoteLargerPicture(input, map->RasterWidth(), map->RasterHeight(), notes);
    if (map->Values() == CellValues::Samples) {
        PlaceBlock(band->SampleBlock(0, 0), store.RawSamples);
        return CellValues::Samples;
    }
    PlaceBlock(band->LevelBlock(0, 0), store.Heightmap);
    return CellValues::Levels;
}

CellValues ReadRawBlock(const InputOperand& input, CellOrder order, const maps::ScaleChoice& scale,
                        HeightStore& store, std::ostream& notes) {
    ReadRawHeightFile(store.RawSamples, input.Path());
    if (order == CellOrder::Rows)
        PlaceRowsAsColumns(store.RawSamples);
    if (scale.mode != maps::ScaleMode::None) {
        ScaleSamples(store.RawSamples, kBlockSize, kBlockSize,
                     ChosenScale(scale, [&] { return maps::SampleRangeOfRawFile(input.Path()); }));
    }
    std::error_code unknown;
    const auto size = std::filesystem::file_size(PathOf(input.Path()), unknown);
    if (!unknown && size > kRawHeightFileSize) {
        WriteNote(
            notes, input.Name(),
            messages::RawFileLargerThanBlock(static_cast<std::int64_t>(size), kRawHeightFileSize));
    }
    return CellValues::Samples;
}

}  // namespace

CellValues ReadBlock(const InputOperand& input, FileKind kind, CellOrder order,
                     const maps::RasterChoices& choices, HeightStore& store, std::ostream& notes) {
    if (kind == FileKind::Raster)
        return ReadRasterBlock(input, choices, store, notes);
    if (kind == FileKind::Raw)
        return ReadRawBlock(input, order, choices.scale, store, notes);
    if (kind == FileKind::Bitmap) {
        const PixelBuffer picture = LoadBitmapFile(input.Path());
        SampleLevels(picture.View(), 0, 0, store.Heightmap);
        NoteLargerPicture(input, picture.Width(), picture.Height(), notes);
        return CellValues::Levels;
    }
    maps::PngContent png = maps::ReadPngFile(input.Path());
    if (choices.scale.mode != maps::ScaleMode::None && png.values == CellValues::Levels)
        throw maps::LevelsNotScaled();
    if (png.values == CellValues::Samples && choices.scale.mode != maps::ScaleMode::None) {
        ScaleSamples(*png.samples, png.width, png.height, ChosenScale(choices.scale, [&] {
            return maps::SampleRangeOf(*maps::OpenPngMap(input.Path()));
        }));
    }
    NoteLargerPicture(input, png.width, png.height, notes);
    if (png.values == CellValues::Samples) {
        store.RawSamples = *png.samples;
        return CellValues::Samples;
    }
    SampleLevels(png.picture.View(), 0, 0, store.Heightmap);
    return CellValues::Levels;
}

}  // namespace heightconv::cli
