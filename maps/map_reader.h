#pragma once

#include <memory>
#include <optional>

#include "maps/map_band.h"

namespace heightconv::maps {

// A whole map, read a band at a time.
class MapReader {
  public:
    virtual ~MapReader() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Raw samples, converted by the raw rule; otherwise picture levels, by the picture rule.
    virtual bool HoldsSamples() const = 0;
    virtual BandDirection Direction() const { return BandDirection::Rows; }
    // A reader that decodes its file from the start takes its bands one after another, in
    // order, from one thread at a time; the others read any band from any thread.
    virtual bool ReadsInOrder() const = 0;
    // The scale its values go through (the range --scale auto found), if any.
    virtual std::optional<SampleScale> Scale() const { return std::nullopt; }
    // A band for this map, for one worker.
    virtual std::unique_ptr<MapBand> NewBand() const {
        const bool rows = Direction() == BandDirection::Rows;
        return std::make_unique<MapBand>(HoldsSamples(), Direction(), rows ? Width() : Height(),
                                         rows ? Height() : Width());
    }
    // Reads band `index` (counted in blocks along its direction) into `band`. Throws Error.
    virtual void ReadBand(int index, MapBand& band) = 0;
};

}  // namespace heightconv::maps
