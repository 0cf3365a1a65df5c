#pragma once

#include <memory>

#include "core/height_store.h"

namespace heightconv::cli {

// A band is 256 rows of the map (blocks side by side), or 256 columns for a raw file that lists
// the map column by column, so that either way a band is one stretch of the file.
enum class BandDirection { Rows, Columns };

// One band of the map as read by one worker, who reuses it for every band it reads.
class MapBand {
  public:
    virtual ~MapBand() = default;
    // Sets the store's raw samples or picture levels from block (bx, by) of this band, whose
    // cells beyond the map read as 0.
    virtual void FillBlock(int bx, int by, HeightStore& store) const = 0;
};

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
    virtual std::unique_ptr<MapBand> NewBand() const = 0;
    // Reads band `index` (counted in blocks along its direction) into `band`. Throws Error.
    virtual void ReadBand(int index, MapBand& band) = 0;
};

}  // namespace heightconv::cli
