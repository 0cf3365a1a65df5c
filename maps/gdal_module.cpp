#include "maps/gdal_module.h"

extern "C" const heightconv::cli::GdalEntryPoints* HeightconvGdalEntryPoints() {
    static constexpr heightconv::cli::GdalEntryPoints kEntryPoints{
        heightconv::cli::OpenRasterMapWithGdal,
        heightconv::cli::OpenGeoTiffMapWriterWithGdal,
    };
    return &kEntryPoints;
}
