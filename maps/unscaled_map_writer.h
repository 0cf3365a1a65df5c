#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "maps/map_writer.h"
#include "maps/sample_scale.h"

namespace heightconv::maps {

// The height each sample stands for: the way back of --scale, A + s x (B - A) / 65535, as a
// 32-bit float, except for the samples a caller marks as nodata.
class HeightsOfSamples {
  public:
    explicit HeightsOfSamples(const SampleScale& scale);

    void MarkNodata(std::uint16_t sample, float nodata) { (*heights_)[sample] = nodata; }
    float operator[](std::uint16_t sample) const { return (*heights_)[sample]; }

  private:
    std::unique_ptr<std::array<float, 65536>> heights_;
};

// A writer of heights that takes strips of samples: each sample becomes its height before
// `heights` writes the strip. Strips of rows only.
std::unique_ptr<MapWriter> OpenUnscaledMapWriter(std::unique_ptr<MapWriter> heights,
                                                 HeightsOfSamples table);

}  // namespace heightconv::maps
