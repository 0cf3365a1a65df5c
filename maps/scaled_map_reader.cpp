#include "maps/scaled_map_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "core/error.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "maps/map_failures.h"

namespace heightconv::maps {
namespace {

constexpr std::size_t kRawChunkBytes = std::size_t{1} << 16;

int BandLines(const MapReader& map, int index) {
    return std::min(kBlockSize, map.MapLines() - index * kBlockSize);
}

// Samples replaced, in the band, by their scaled values from one table.
class ScaledMapReader : public MapReader {
  public:
    ScaledMapReader(std::unique_ptr<MapReader> map, const SampleScale& scale)
        : map_(std::move(map)), rule_{scale, std::nullopt, 0}, table_(MakeSampleTable(rule_)) {}

    int Width() const override { return map_->Width(); }
    int Height() const override { return map_->Height(); }
    CellValues Values() const override { return CellValues::Samples; }
    CellOrder Order() const override { return map_->Order(); }
    bool ReadsInOrder() const override { return map_->ReadsInOrder(); }
    std::optional<SampleScale> Scale() const override { return rule_.scale; }
    int PieceLength() const override { return map_->PieceLength(); }
    std::unique_ptr<MapBand> NewBand() const override { return map_->NewBand(); }
    void ReadBand(int index, MapBand& band) override {
        map_->ReadBand(index, band);
        const int lines = BandLines(*map_, index);
        std::uint16_t* samples = band.SampleLines(lines);
        const auto length = static_cast<std::size_t>(band.Cells());
        band.ClearCounts();
        for (int line = 0; line < lines; ++line)
            SamplesOfLine(rule_, *table_, samples + line * length, length, 0, band.Counts());
    }

  private:
    std::unique_ptr<MapReader> map_;
    SampleRule rule_;
    std::unique_ptr<SampleTable> table_;
};

}  // namespace

ValueRange SampleRangeOf(MapReader& map) {
    const auto band = map.NewBand();
    ValueRange range;
    const int bands = (map.MapLines() + kBlockSize - 1) / kBlockSize;
    for (int index = 0; index < bands; ++index) {
        for (int piece = 0; piece < PieceCount(map); ++piece) {
            ReadPiece(map, index, piece, *band);
            const int lines = BandLines(map, index);
            const std::uint16_t* samples = band->SampleLines(lines);
            const auto cells = static_cast<std::size_t>(lines) * band->Cells();
            if (cells == 0)
                continue;
            const auto [least, greatest] = std::minmax_element(samples, samples + cells);
            range.Add(*least);
            range.Add(*greatest);
        }
    }
    return range;
}

ValueRange SampleRangeOfRawFile(const std::string& path) {
    InputFile file(path);
    std::array<std::byte, kRawChunkBytes> chunk;
    ValueRange range;
    for (;;) {
        const std::size_t read = file.ReadUpTo(chunk);
        for (std::size_t i = 0; i + 1 < read; i += kWordBytes)
            range.Add(GetWord(chunk.data() + i));
        if (read < chunk.size())
            return range;
    }
}

std::unique_ptr<MapReader> OpenScaledMap(const MapOpener& open, const ScaleChoice& scale) {
    if (scale.mode == ScaleMode::None)
        return open();
    SampleScale chosen = scale.given;
    if (scale.mode == ScaleMode::Auto) {
        const auto first = open();
        if (first->Values() == CellValues::Levels)
            throw LevelsNotScaled();
        chosen = AutoScale(SampleRangeOf(*first));
    }
    auto map = open();
    if (map->Values() == CellValues::Levels)
        throw LevelsNotScaled();
    return std::make_unique<ScaledMapReader>(std::move(map), chosen);
}

}  // namespace heightconv::maps
