#include "cli/commands/block_input.h"

#include <QFile>
#include <filesystem>
#include <utility>

#include "cli/maps/png_file.h"
#include "core/messages.h"
#include "core/raw_height_file.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"

namespace heightconv::cli {
namespace {

// A raw file in row order fills the grid's rows: swap it into the window's [x][y].
void PlaceRowsAsColumns(SampleGrid& samples) {
    for (int a = 0; a < kBlockSize; ++a) {
        for (int b = a + 1; b < kBlockSize; ++b)
            std::swap(samples[a][b], samples[b][a]);
    }
}

void NoteLargerPicture(const InputOperand& input, int width, int height, std::ostream& notes) {
    if (width > kBlockSize || height > kBlockSize)
        WriteNote(notes, input.Name(), messages::PictureLargerThanBlock(width, height));
}

BlockContent ReadRawBlock(const InputOperand& input, SampleOrder order, HeightStore& store,
                          std::ostream& notes) {
    ReadRawHeightFile(store.RawSamples, input.Path());
    if (order == SampleOrder::Rows)
        PlaceRowsAsColumns(store.RawSamples);
    std::error_code unknown;
    const auto size = std::filesystem::file_size(input.Path(), unknown);
    if (!unknown && size > kRawHeightFileSize) {
        WriteNote(
            notes, input.Name(),
            messages::RawFileLargerThanBlock(static_cast<std::int64_t>(size), kRawHeightFileSize));
    }
    return BlockContent::Samples;
}

}  // namespace

BlockContent ReadBlock(const InputOperand& input, FileKind kind, SampleOrder order,
                       HeightStore& store, std::ostream& notes) {
    if (kind == FileKind::Raw)
        return ReadRawBlock(input, order, store, notes);
    if (kind == FileKind::Bitmap) {
        const Picture picture =
            LoadPicture(QFile::decodeName(input.Path().c_str()), PictureFormat::Bitmap);
        SampleHeightmap(picture, store.Heightmap);
        NoteLargerPicture(input, picture.Width(), picture.Height(), notes);
        return BlockContent::Levels;
    }
    PngContent png = ReadPngFile(input.Path());
    NoteLargerPicture(input, png.width, png.height, notes);
    if (png.holdsSamples) {
        store.RawSamples = *png.samples;
        return BlockContent::Samples;
    }
    SampleHeightmap(png.picture, store.Heightmap);
    return BlockContent::Levels;
}

}  // namespace heightconv::cli
