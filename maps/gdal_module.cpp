#include "maps/gdal_module.h"

extern "C" const HeightconvGdalIdentity* HeightconvGdalModuleIdentity() {
    static constexpr HeightconvGdalIdentity kIdentity{HEIGHTCONV_VERSION,
                                                      heightconv::maps::kGdalModuleInterface};
    return &kIdentity;
}

extern "C" const heightconv::maps::GdalEntryPoints* HeightconvGdalEntryPoints() {
    static constexpr heightconv::maps::GdalEntryPoints kEntryPoints{
        heightconv::maps::OpenRasterMapWithGdal,
        heightconv::maps::OpenGeoTiffMapWriterWithGdal,
        heightconv::maps::EsriProjectionTextWithGdal,
    };
    return &kEntryPoints;
}
