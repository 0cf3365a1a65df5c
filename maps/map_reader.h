#pragma once

#include <algorithm>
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
    // The cells along a line that one read of a band covers: the whole line for a reader that
    // decodes whole lines, else at most kMostPieceCells (a multiple of 256).
    virtual int PieceLength() const { return LineLength(); }
    // A band for this map, for one worker, with room for one piece of each line.
    virtual std::unique_ptr<MapBand> NewBand() const {
        return std::make_unique<MapBand>(HoldsSamples(), Direction(), PieceLength(), MapLines());
    }
    // Reads band `index` (counted in blocks along its direction) into `band`: the piece of its
    // lines that the band is set to (see ReadPiece). Throws Error.
    virtual void ReadBand(int index, MapBand& band) = 0;

    // Cells along a band's lines, and lines across the map.
    int LineLength() const { return Direction() == BandDirection::Rows ? Width() : Height(); }
    int MapLines() const { return Direction() == BandDirection::Rows ? Height() : Width(); }
};

// How many pieces each band is read in.
inline int PieceCount(const MapReader& map) {
    const int piece = map.PieceLength();
    return piece > 0 ? (map.LineLength() + piece - 1) / piece : 1;
}

// Reads piece `piece` of band `index` into `band`.
inline void ReadPiece(MapReader& map, int index, int piece, MapBand& band) {
    const int first = piece * map.PieceLength();
    band.SetPiece(first, std::min(map.PieceLength(), map.LineLength() - first));
    map.ReadBand(index, band);
}

}  // namespace heightconv::maps
