#include "cli/picture_map_reader.h"

#include <QFile>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/png_file.h"
#include "cli/png_row_reader.h"
#include "core/error.h"
#include "core/messages.h"
#include "picture/picture.h"

namespace heightconv::cli {
namespace {

// Up to 16,384 x 16,384 pixels: the largest map a PNG may hold.
constexpr std::uint64_t kMaxMapPixels = std::uint64_t{1} << 28;

// The part of block (bx, by) inside a map of that size, in map pixels.
QRect BlockArea(int bx, int by, int map_width, int map_height) {
    const QRect block(bx * kBlockSize, by * kBlockSize, kBlockSize, kBlockSize);
    return block.intersected(QRect(0, 0, map_width, map_height));
}

// The bitmap's band needs nothing of its own: every block is cut from the shared picture.
class BitmapBand : public MapBand {
  public:
    // A copy of its own per worker: the pixels stay shared, and only their reference count is
    // touched across threads.
    explicit BitmapBand(const Picture& picture) : picture_(picture) {}

    void FillBlock(int bx, int by, HeightStore& store) const override {
        const QRect area = BlockArea(bx, by, picture_.Width(), picture_.Height());
        const Picture block(Picture::Kind::Bitmap, picture_.Image().copy(area));
        if (!area.isEmpty() && block.Image().isNull())
            throw Error(messages::kOutOfMemory);
        SampleHeightmap(block, store.Heightmap);
    }

  private:
    Picture picture_;
};

class BitmapMapReader : public MapReader {
  public:
    explicit BitmapMapReader(const std::string& path)
        : picture_(LoadPicture(QFile::decodeName(path.c_str()))) {
        if (!picture_.IsBitmap()) {
            LevelGrid unused;
            SampleHeightmap(picture_, unused);  // fails with the window's message
        }
    }

    int Width() const override { return picture_.Width(); }
    int Height() const override { return picture_.Height(); }
    bool HoldsSamples() const override { return false; }
    bool ReadsInOrder() const override { return false; }
    std::unique_ptr<MapBand> NewBand() const override {
        return std::make_unique<BitmapBand>(picture_);
    }
    void ReadBand(int, MapBand&) override {}

  private:
    Picture picture_;
};

// Up to 256 decoded rows of a PNG.
class PngBand : public MapBand {
  public:
    PngBand(std::size_t row_bytes, bool holds_samples, int map_width, int map_height)
        : rows_(row_bytes * static_cast<std::size_t>(std::min(kBlockSize, map_height))),
          rowBytes_(row_bytes),
          holdsSamples_(holds_samples),
          mapWidth_(map_width) {}

    png_byte* Take(int row_count) {
        rowCount_ = row_count;
        return rows_.data();
    }

    void FillBlock(int bx, int, HeightStore& store) const override {
        const int first_column = bx * kBlockSize;
        const int columns = std::clamp(mapWidth_ - first_column, 0, kBlockSize);
        if (holdsSamples_) {
            PlacePngSamples(rows_.data(), rowBytes_, first_column, columns, rowCount_,
                            store.RawSamples);
        } else {
            SampleHeightmap(
                PngBlockPicture(rows_.data(), rowBytes_, first_column, columns, rowCount_),
                store.Heightmap);
        }
    }

  private:
    std::vector<png_byte> rows_;
    std::size_t rowBytes_;
    bool holdsSamples_;
    int mapWidth_;
    int rowCount_ = 0;
};

class PngMapReader : public MapReader {
  public:
    explicit PngMapReader(const std::string& path) : reader_(path, kMaxMapPixels) {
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
    bool HoldsSamples() const override { return reader_.HoldsSamples(); }
    bool ReadsInOrder() const override { return true; }
    std::unique_ptr<MapBand> NewBand() const override {
        return std::make_unique<PngBand>(reader_.RowBytes(), reader_.HoldsSamples(), Width(),
                                         Height());
    }

    void ReadBand(int index, MapBand& band) override {
        const int first_row = index * kBlockSize;
        const int row_count = std::clamp(Height() - first_row, 0, kBlockSize);
        png_byte* rows = static_cast<PngBand&>(band).Take(row_count);
        const std::size_t row_bytes = reader_.RowBytes();
        if (whole_) {
            std::memcpy(rows, whole_.get() + first_row * row_bytes, row_count * row_bytes);
            return;
        }
        // Bands come in order, so the file is always at this band's first row.
        reader_.ReadRows(static_cast<std::uint32_t>(row_count), rows);
    }

  private:
    PngRowReader reader_;
    std::unique_ptr<png_byte[]> whole_;  // an interlaced picture's rows, or none
};

}  // namespace

std::unique_ptr<MapReader> OpenBitmapMap(const std::string& path) {
    return std::make_unique<BitmapMapReader>(path);
}

std::unique_ptr<MapReader> OpenPngMap(const std::string& path) {
    return std::make_unique<PngMapReader>(path);
}

}  // namespace heightconv::cli
