#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/map_cells.h"

namespace heightconv::maps {

// Rows firstRow .. firstRow + rows - 1 of a map, `width` cells each: raw samples or picture
// levels, row by row (cell (x, y) at (y - firstRow) * width + x), or column by column (at
// x * rows + y - firstRow) for a writer that asks for it.
struct MapStrip {
    int firstRow = 0;
    int rows = 0;
    int width = 0;
    CellOrder order = CellOrder::Rows;
    const std::uint16_t* samples = nullptr;  // for a map of samples
    const std::uint8_t* levels = nullptr;    // for a map of levels
    const float* heights = nullptr;          // for a map of heights (GeoTIFF only)
};

// A map file written a strip at a time from the top, beside its name and renamed over it by
// Finish(); a writer dropped before then leaves nothing. Every failure throws Error.
class MapWriter {
  public:
    virtual ~MapWriter() = default;
    // The order in which the strips must lay their cells.
    virtual CellOrder Order() const { return CellOrder::Rows; }
    virtual void WriteStrip(const MapStrip& strip) = 0;
    virtual void Finish() = 0;
};

// Little-endian samples listed row by row, or column by column (sample x * height + y), each
// strip of a column written in place at its offset.
std::unique_ptr<MapWriter> OpenRawMapWriter(const std::string& path, int width, int height,
                                            CellOrder order);

// A grey PNG: 16-bit of samples, or 8-bit of levels.
std::unique_ptr<MapWriter> OpenPngMapWriter(const std::string& path, int width, int height,
                                            CellValues values);

// The same two written front to back into a descriptor that someone else keeps open (standard
// output), `name` being what its failures are reported for: the raw file in rows only.
std::unique_ptr<MapWriter> OpenRawMapWriterOn(int descriptor, const std::string& name, int width);
std::unique_ptr<MapWriter> OpenPngMapWriterOn(int descriptor, const std::string& name, int width,
                                              int height, CellValues values);

// An 8-bit bitmap of levels with a grey palette (entry k is grey k), its rows bottom-up as most
// readers expect, each strip written in place at its offset.
std::unique_ptr<MapWriter> OpenBitmapMapWriter(const std::string& path, int width, int height);

}  // namespace heightconv::maps
