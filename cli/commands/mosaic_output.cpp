#include "cli/commands/mosaic_output.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "blocks/heights_to_values.h"
#include "cli/file_kind.h"
#include "cli/file_operand.h"
#include "maps/gdal_loader.h"
#include "maps/gdal_writer.h"
#include "maps/unscaled_map_writer.h"
#include "maps/world_file.h"

namespace heightconv::cli {

MapKind MapKindOf(const std::string& path) {
    switch (FileKindOf(path)) {
        case FileKind::Png:
            return MapKind::Png;
        case FileKind::Raw:
            return MapKind::Raw;
        case FileKind::Bitmap:
            return MapKind::Bitmap;
        default:
            break;
    }
    std::string extension = ExtensionOf(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tif" || extension == ".tiff" ? MapKind::GeoTiff : MapKind::Other;
}

double NodataOfFloatCells(double nodata) {
    if (!std::isfinite(nodata))
        return nodata;
    return static_cast<float>(std::clamp<double>(nodata, -FLT_MAX, FLT_MAX));
}

std::unique_ptr<maps::MapWriter> OpenMosaicWriter(const MosaicOutput& output, int width,
                                                  int height) {
    if (output.path == kStandardStream) {
        // Only what is written front to back reaches here: a PNG, or raw samples in rows.
        if (output.kind == MapKind::Raw)
            return maps::OpenRawMapWriterOn(STDOUT_FILENO, output.path, width);
        return maps::OpenPngMapWriterOn(STDOUT_FILENO, output.path, width, height, output.values);
    }
    maps::GeoTiffSettings tiff;
    tiff.threads = output.threads;
    tiff.georeference = output.georeference;
    switch (output.kind) {
        case MapKind::Raw:
            return maps::OpenRawMapWriter(output.path, width, height, output.order);
        case MapKind::Bitmap:
            return maps::OpenBitmapMapWriter(output.path, width, height);
        case MapKind::GeoTiff:
            break;
        default:
            return maps::OpenPngMapWriter(output.path, width, height, output.values);
    }
    tiff.values = output.values;
    if (!output.heights)
        return maps::OpenGeoTiffMapWriter(output.path, width, height, tiff);
    const MosaicHeights& heights = *output.heights;
    tiff.heights = true;
    tiff.nodata = heights.nodata;
    maps::HeightsOfSamples table(heights.scale);
    if (heights.nodata) {
        const auto nodata = static_cast<float>(*heights.nodata);
        if (heights.nodataSample)
            table.MarkNodata(*heights.nodataSample, nodata);
        table.MarkNodata(blocks::kSampleNeverGivenBack, nodata);
    }
    return maps::OpenUnscaledMapWriter(maps::OpenGeoTiffMapWriter(output.path, width, height, tiff),
                                       std::move(table));
}

void WriteMosaicSideFiles(const MosaicOutput& output) {
    const maps::Georeference& georeference = output.georeference;
    if (!georeference.transform || output.path == kStandardStream ||
        (output.kind != MapKind::Png && output.kind != MapKind::Bitmap))
        return;
    const std::string world = maps::PathWithExtension(
        output.path,
        output.kind == MapKind::Png ? maps::kPngWorldExtension : maps::kBitmapWorldExtension);
    ForFile(world,
            [&] { maps::WriteSideFile(world, maps::WorldFileText(*georeference.transform)); });
    if (georeference.crs.empty())
        return;
    const std::string projection = maps::PathWithExtension(output.path, maps::kProjectionExtension);
    ForFile(projection,
            [&] { maps::WriteSideFile(projection, maps::EsriProjectionText(georeference.crs)); });
}

}  // namespace heightconv::cli
