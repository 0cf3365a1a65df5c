#include "maps/raw_map_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/error.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "maps/map_failures.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr auto kSampleBytes = static_cast<std::int64_t>(kWordBytes);

// The file's little-endian samples as the host's own, in place.
void SamplesToHostOrder(std::span<std::uint16_t> samples) {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::uint16_t& sample : samples)
            sample = GetWord(reinterpret_cast<const std::byte*>(&sample));
    }
}

class RawMapReader : public MapReader {
  public:
    RawMapReader(const std::string& path, int width, int height, CellOrder order)
        : file_(path), width_(width), height_(height), order_(order) {
        const std::int64_t expected = std::int64_t{width} * height * kSampleBytes;
        if (file_.Size() != expected)
            throw RawMapSizeWrong(file_.Size(), width, height, expected);
        file_.ExpectSequentialReads();
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    CellValues Values() const override { return CellValues::Samples; }
    CellOrder Order() const override { return order_; }
    bool ReadsInOrder() const override { return false; }
    int PieceLength() const override { return std::min(LineLength(), kMostPieceCells); }
    void ReadBand(int index, MapBand& band) override {
        // A band is whole lines of the file (rows for Rows, columns for Columns), of which the
        // band's piece is read: one read for whole lines, else one per line.
        const int first_line = index * kBlockSize;
        const int lines = std::min(kBlockSize, MapLines() - first_line);
        const std::int64_t line_samples = LineLength();
        const std::int64_t piece_samples = band.Cells();
        const auto samples =
            std::span(band.SampleLines(lines), static_cast<std::size_t>(lines * piece_samples));
        const bool whole_lines = piece_samples == line_samples;
        for (int line = 0; line < (whole_lines ? 1 : lines); ++line) {
            const auto bytes = std::as_writable_bytes(
                whole_lines ? samples
                            : samples.subspan(static_cast<std::size_t>(line * piece_samples),
                                              static_cast<std::size_t>(piece_samples)));
            const std::int64_t first_sample = (first_line + line) * line_samples + band.FirstCell();
            if (file_.ReadUpToAt(bytes, first_sample * kSampleBytes) != bytes.size())
                throw Error(messages::kReadBeyondEnd);  // the file shrank while being read
        }
        SamplesToHostOrder(samples);
    }

  private:
    InputFile file_;
    int width_;
    int height_;
    CellOrder order_;
};

}  // namespace

std::unique_ptr<MapReader> OpenRawMap(const std::string& path, int width, int height,
                                      CellOrder order) {
    return std::make_unique<RawMapReader>(path, width, height, order);
}

}  // namespace heightconv::maps
