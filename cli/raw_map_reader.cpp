#include "cli/raw_map_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "core/messages.h"

namespace heightconv::cli {
namespace {

constexpr auto kSampleBytes = static_cast<std::int64_t>(kWordBytes);
constexpr int kTransposeTile = 16;

// A run of whole lines of the file: rows for Rows, columns for Columns.
class RawBand : public MapBand {
  public:
    RawBand(BandDirection layout, int width, int height)
        : layout_(layout), width_(width), height_(height) {
        // No more lines than the map has, so a band is never larger than the file.
        const int band_lines = std::min(kBlockSize, MapLines());
        bytes_.resize(static_cast<std::size_t>(band_lines * LineLength() * kSampleBytes));
    }

    // Samples per line of the file.
    std::int64_t LineLength() const { return layout_ == BandDirection::Rows ? width_ : height_; }
    int MapLines() const { return layout_ == BandDirection::Rows ? height_ : width_; }

    // The buffer for a band of `lines` lines.
    std::byte* Take(int lines) {
        lines_ = lines;
        return bytes_.data();
    }

    void FillBlock(int bx, int by, HeightStore& store) const override {
        for (auto& column : store.RawSamples)
            column.fill(0);
        const bool rows = layout_ == BandDirection::Rows;
        // Along a line the block starts here, and it spans this many cells of the band across.
        const int along = (rows ? bx : by) * kBlockSize;
        const int along_count = static_cast<int>(
            std::min<std::int64_t>(kBlockSize, std::max<std::int64_t>(0, LineLength() - along)));
        const std::byte* first = bytes_.data() + along * kSampleBytes;
        const std::int64_t line_bytes = LineLength() * kSampleBytes;
        if (!rows) {
            // Each line of the band is one column of the block, in the grid's own order.
            for (int line = 0; line < lines_; ++line) {
                const std::byte* in = first + line * line_bytes;
                for (int k = 0; k < along_count; ++k)
                    store.RawSamples[line][k] = GetWord(in + k * kSampleBytes);
            }
            return;
        }
        // Rows become the grid's columns: a tile at a time, so that both sides stay in cache.
        for (int line0 = 0; line0 < lines_; line0 += kTransposeTile) {
            const int line_end = std::min(lines_, line0 + kTransposeTile);
            for (int k0 = 0; k0 < along_count; k0 += kTransposeTile) {
                const int k_end = std::min(along_count, k0 + kTransposeTile);
                for (int line = line0; line < line_end; ++line) {
                    const std::byte* in = first + line * line_bytes;
                    for (int k = k0; k < k_end; ++k)
                        store.RawSamples[k][line] = GetWord(in + k * kSampleBytes);
                }
            }
        }
    }

  private:
    BandDirection layout_;
    int width_;
    int height_;
    std::vector<std::byte> bytes_;
    int lines_ = 0;
};

class RawMapReader : public MapReader {
  public:
    RawMapReader(const std::string& path, int width, int height, BandDirection layout)
        : file_(path), width_(width), height_(height), layout_(layout) {
        const std::int64_t expected = std::int64_t{width} * height * kSampleBytes;
        if (file_.Size() != expected)
            throw Error(messages::RawMapSize(file_.Size(), width, height, expected));
        file_.ExpectSequentialReads();
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool HoldsSamples() const override { return true; }
    BandDirection Direction() const override { return layout_; }
    bool ReadsInOrder() const override { return false; }
    std::unique_ptr<MapBand> NewBand() const override {
        return std::make_unique<RawBand>(layout_, width_, height_);
    }

    void ReadBand(int index, MapBand& band) override {
        auto& raw = static_cast<RawBand&>(band);
        const int first_line = index * kBlockSize;
        const int lines = std::min(kBlockSize, raw.MapLines() - first_line);
        const std::int64_t line_bytes = raw.LineLength() * kSampleBytes;
        std::byte* out = raw.Take(lines);
        const auto bytes = std::span(out, static_cast<std::size_t>(lines * line_bytes));
        if (file_.ReadUpToAt(bytes, first_line * line_bytes) != bytes.size())
            throw Error(messages::kReadBeyondEnd);  // the file shrank while being read
    }

  private:
    InputFile file_;
    int width_;
    int height_;
    BandDirection layout_;
};

}  // namespace

std::unique_ptr<MapReader> OpenRawMap(const std::string& path, int width, int height,
                                      BandDirection layout) {
    return std::make_unique<RawMapReader>(path, width, height, layout);
}

}  // namespace heightconv::cli
