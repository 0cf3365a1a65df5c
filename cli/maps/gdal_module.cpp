#include "cli/maps/gdal_module.h"

extern "C" const heightconv::cli::GdalEntryPoints* heightconv_gdal_entry_points() {
    static constexpr heightconv::cli::GdalEntryPoints kEntryPoints{
        heightconv::cli::OpenRasterMapWithGdal,
        heightconv::cli::OpenGeoTiffMapWriterWithGdal,
    };
    return &kEntryPoints;
}
