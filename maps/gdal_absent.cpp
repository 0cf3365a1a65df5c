// Rasters in a build without GDAL: each is refused with the reason, as a module that cannot be
// loaded is.
#include "core/error.h"
#include "maps/gdal_loader.h"
#include "maps/map_messages.h"

namespace heightconv::maps {

std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string&, const RasterChoices&) {
    throw Error(messages::GdalModuleNotLoaded(messages::kGdalNotBuiltIn));
}

std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string&, int, int,
                                                const GeoTiffSettings&) {
    throw Error(messages::GdalModuleNotLoaded(messages::kGdalNotBuiltIn));
}

std::string EsriProjectionText(const std::string&) {
    throw Error(messages::GdalModuleNotLoaded(messages::kGdalNotBuiltIn));
}

}  // namespace heightconv::maps
