#include "maps/unscaled_map_writer.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/map_cells.h"

namespace heightconv::maps {
namespace {

class UnscaledMapWriter : public MapWriter {
  public:
    UnscaledMapWriter(std::unique_ptr<MapWriter> heights, HeightsOfSamples table)
        : writer_(std::move(heights)), table_(std::move(table)) {}

    void WriteStrip(const MapStrip& strip) override {
        const std::size_t cells =
            static_cast<std::size_t>(strip.width) * static_cast<std::size_t>(strip.rows);
        heights_.resize(cells);
        for (std::size_t i = 0; i < cells; ++i)
            heights_[i] = table_[strip.samples[i]];
        MapStrip heights = strip;
        heights.samples = nullptr;
        heights.heights = heights_.data();
        writer_->WriteStrip(heights);
    }

    void Finish() override { writer_->Finish(); }

  private:
    std::unique_ptr<MapWriter> writer_;
    HeightsOfSamples table_;
    std::vector<float> heights_;
};

}  // namespace

HeightsOfSamples::HeightsOfSamples(const SampleScale& scale)
    : heights_(std::make_unique<std::array<float, 65536>>()) {
    double width = scale.greatest - scale.least;
    // Near the largest doubles the width itself overflows: its half does not.
    const bool halved = std::isinf(width);
    if (halved)
        width = scale.greatest / 2 - scale.least / 2;
    for (std::size_t sample = 0; sample < heights_->size(); ++sample) {
        const double above = width * static_cast<double>(sample) / kLargestSample;
        (*heights_)[sample] = static_cast<float>(scale.least + (halved ? 2 * above : above));
    }
}

std::unique_ptr<MapWriter> OpenUnscaledMapWriter(std::unique_ptr<MapWriter> heights,
                                                 HeightsOfSamples table) {
    return std::make_unique<UnscaledMapWriter>(std::move(heights), std::move(table));
}

}  // namespace heightconv::maps
