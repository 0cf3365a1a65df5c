#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/map_cells.h"
#include "maps/georeference.h"
#include "maps/map_writer.h"
#include "maps/sample_scale.h"

namespace heightconv::cli {

// What mosaic's OUTPUT is, by its extension.
enum class MapKind { Png, GeoTiff, Raw, Bitmap, Other };
MapKind MapKindOf(const std::string& path);

// The way back to the source's units (--unscale): each sample s becomes the height
// A + s x (B - A) / 65535 of the scale that made it, a 32-bit float.
struct MosaicHeights {
    maps::SampleScale scale;
    // The sample that the nodata cells came back as, which becomes the nodata value.
    std::optional<std::uint16_t> nodataSample;
    // The value of nodata cells and of the cells of missing blocks, which the GeoTIFF declares.
    std::optional<double> nodata;
};

// How OUTPUT is written.
struct MosaicOutput {
    std::string path;
    MapKind kind = MapKind::Other;
    CellValues values = CellValues::Samples;  // of the raw rule, or levels of the picture rule
    CellOrder order = CellOrder::Rows;        // of a raw file
    int threads = 1;
    maps::Georeference georeference;       // in a GeoTIFF, beside a PNG or a bitmap
    std::optional<MosaicHeights> heights;  // a Float32 GeoTIFF of heights
};

// The writer of OUTPUT. Of heights: the cells of missing blocks, filled with
// kSampleNeverGivenBack, become the nodata value too. Throws Error.
std::unique_ptr<maps::MapWriter> OpenMosaicWriter(const MosaicOutput& output, int width,
                                                  int height);

// The world file (.pgw, .bpw) and, with a coordinate system, the .prj beside a PNG or bitmap
// OUTPUT whose georeference has a geotransform, as GDAL's drivers write them. A failure names
// the file.
void WriteMosaicSideFiles(const MosaicOutput& output);

// A nodata value as a 32-bit float cell holds it (beyond the floats' range it is the nearest).
double NodataOfFloatCells(double nodata);

}  // namespace heightconv::cli
