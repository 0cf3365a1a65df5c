#include "maps/picture_map_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.h"
#include "maps/map_messages.h"
#include "maps/png_pixels.h"
#include "maps/png_row_reader.h"
#include "picture/bitmap/picture_file.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/bitmap/pixel_buffer.h"
#include "picture/bitmap/pixel_levels.h"

namespace heightconv::maps {
namespace {

// Up to 16,384 x 16,384 pixels: the largest map a PNG may hold.
constexpr std::uint64_t kMaxMapPixels = std::uint64_t{1} << 28;

// A picture file chosen by its extension, as the window's "Open Picture" chooses: a bitmap's
// pixels. An icon or a metafile holds none to sample, which the window says once it has opened
// the file.
PixelBuffer BitmapPixels(const std::string& path) {
    const std::string extension = PictureExtension(path);
    const std::optional<PictureFormat> format = PictureFormatForExtension(extension);
    if (!format)
        throw Error(messages::UnknownPictureExtension(extension));
    if (*format == PictureFormat::Bitmap)
        return LoadBitmapFile(path);
    PictureFile opened(path, kMaxDrawingFileBytes);
    throw Error(messages::kNotABitmap);
}

// Each block is sampled from the whole picture as the conversion asks for it, into a grid of
// levels [x][y] that the conversion reads column by column.
class BitmapBand : public MapBand {
  public:
    // A copy of its own per worker: the pixels stay shared, and only their reference count is
    // touched across threads.
    explicit BitmapBand(const PixelBuffer& pixels)
        : MapBand(CellValues::Levels, CellOrder::Rows, 0, 0),
          pixels_(pixels),
          levels_(std::make_unique<LevelGrid>()) {}

    BandBlock<std::uint8_t> LevelBlock(int bx, int by) override {
        SampleLevels(pixels_.View(), bx * kBlockSize, by * kBlockSize, *levels_);
        return {levels_->front().data(), kBlockSize, kBlockSize, kBlockSize, CellOrder::Columns};
    }

  private:
    PixelBuffer pixels_;
    std::unique_ptr<LevelGrid> levels_;
};

class BitmapMapReader : public MapReader {
  public:
    explicit BitmapMapReader(const std::string& path) : pixels_(BitmapPixels(path)) {}

    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    CellValues Values() const override { return CellValues::Levels; }
    bool ReadsInOrder() const override { return false; }
    std::unique_ptr<MapBand> NewBand() const override {
        return std::make_unique<BitmapBand>(pixels_);
    }
    void ReadBand(int, MapBand&) override {}  // each block is sampled as it is converted

  private:
    PixelBuffer pixels_;
};

// PNG rows as PngRowReader gives them into a band's lines: big-endian 16-bit grey into the
// host's own samples (in place, when the row was decoded into the line), RGB into grey levels.
void PngSamplesToLine(const png_byte* row, int width, std::uint16_t* line) {
    for (int x = 0; x < width; ++x)
        line[x] = SampleAt(row, static_cast<std::size_t>(x));
}

void PngRgbToLevels(const png_byte* row, int width, std::uint8_t* line) {
    for (int x = 0; x < width; ++x) {
        const png_byte* pixel = row + kRgbBytes * x;
        line[x] = GrayLevel({pixel[0], pixel[1], pixel[2]});
    }
}

class PngMapReader : public MapReader {
  public:
    explicit PngMapReader(const std::string& path) : reader_(path, kMaxMapPixels) {
        if (reader_.Values() == CellValues::Levels)
            rgbRow_.resize(reader_.RowBytes());
        if (reader_.Interlaced()) {
            // Every pass visits every row: the picture is decoded whole before any band.
            // Left uninitialised: the passes together write every pixel of every row, and a
            // damaged file fails before any row is used.
            whole_.reset(new png_byte[reader_.RowBytes() * reader_.Height()]);
            std::vector<png_byte> unused(reader_.RowBytes());
            reader_.ReadAllRows(reader_.Height(), whole_.get(), unused.data());
        }
    }

    int Width() const override { return static_cast<int>(reader_.Width()); }
    int Height() const override { return static_cast<int>(reader_.Height()); }
    CellValues Values() const override { return reader_.Values(); }
    bool ReadsInOrder() const override { return true; }
    void ReadBand(int index, MapBand& band) override {
        const int first_row = index * kBlockSize;
        const int row_count = std::clamp(Height() - first_row, 0, kBlockSize);
        const int width = Width();
        const std::size_t row_bytes = reader_.RowBytes();
        const bool samples_wanted = Values() == CellValues::Samples;
        std::uint16_t* samples = samples_wanted ? band.SampleLines(row_count) : nullptr;
        std::uint8_t* levels = samples_wanted ? nullptr : band.LevelLines(row_count);
        // Bands come in order, so the file is always at this band's first row. A 16-bit row is
        // as long as its line of samples and is decoded straight into it.
        for (int y = 0; y < row_count; ++y) {
            const std::size_t line_start = static_cast<std::size_t>(y) * width;
            png_byte* decoded =
                samples ? reinterpret_cast<png_byte*>(samples + line_start) : rgbRow_.data();
            const png_byte* row = decoded;
            if (whole_)
                row = whole_.get() + (first_row + y) * row_bytes;
            else
                reader_.ReadRows(1, decoded);
            if (samples)
                PngSamplesToLine(row, width, samples + line_start);
            else
                PngRgbToLevels(row, width, levels + line_start);
        }
    }

  private:
    PngRowReader reader_;
    std::unique_ptr<png_byte[]> whole_;  // an interlaced picture's rows, or none
    std::vector<png_byte> rgbRow_;       // one decoded row of a picture of levels
};

}  // namespace

std::unique_ptr<MapReader> OpenBitmapMap(const std::string& path) {
    return std::make_unique<BitmapMapReader>(path);
}

std::unique_ptr<MapReader> OpenPngMap(const std::string& path) {
    return std::make_unique<PngMapReader>(path);
}

}  // namespace heightconv::maps
