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
#include "core/messages.h"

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
    void ReadBand(int index, MapBand& band) override {
        // A band is whole lines of the file: rows for Rows, columns for Columns.
        const bool rows = layout_ == BandDirection::Rows;
        const int map_lines = rows ? height_ : width_;
        const int first_line = index * kBlockSize;
        const int lines = std::min(kBlockSize, map_lines - first_line);
        const std::int64_t line_samples = band.LineLength();
        const auto samples =
            std::span(band.SampleLines(lines), static_cast<std::size_t>(lines * line_samples));
        const auto bytes = std::as_writable_bytes(samples);
        if (file_.ReadUpToAt(bytes, first_line * line_samples * kSampleBytes) != bytes.size())
            throw Error(messages::kReadBeyondEnd);  // the file shrank while being read
        SamplesToHostOrder(samples);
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

}  // namespace heightconv::maps
