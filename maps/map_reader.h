#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include "maps/map_band.h"

namespace heightconv::maps {

// The largest side of a map in cells, read (a raw map, a raster) or put back together from
// blocks: 4,096 blocks, large enough for any terrain, small enough that no offset into a band,
// a file or a grid of blocks can overflow.
inline constexpr int kLargestMapSide = 1 << 20;

// A whole map, read a band at a time.
class MapReader {
  public:
    virtual ~MapReader() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Raw samples, converted by the raw rule, or picture levels, by the picture rule.
    virtual CellValues Values() const = 0;
    // The order of the file's cells, which its bands follow.
    virtual CellOrder Order() const { return CellOrder::Rows; }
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
        return std::make_unique<MapBand>(Values(), Order(), PieceLength(), MapLines());
    }
    // Reads band `index` (counted in blocks across its lines) into `band`: the piece of its
    // lines that the band is set to (see ReadPiece). Throws Error.
    virtual void ReadBand(int index, MapBand& band) = 0;

    // Cells along a band's lines, and lines across the map.
    int LineLength() const { return Order() == CellOrder::Rows ? Width() : Height(); }
    int MapLines() const { return Order() == CellOrder::Rows ? Height() : Width(); }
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
