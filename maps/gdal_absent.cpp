// Rasters in a build without GDAL: each is refused with the reason, as a module that cannot be
// loaded is.
#include "core/error.h"
#include "core/messages.h"
#include "maps/gdal_map_reader.h"
#include "maps/gdal_writer.h"

namespace heightconv::cli {

std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string&, const RasterChoices&) {
    throw Error(messages::GdalModuleNotLoaded(messages::kGdalNotBuiltIn));
}

std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string&, int, int, bool, int) {
    throw Error(messages::GdalModuleNotLoaded(messages::kGdalNotBuiltIn));
}

}  // namespace heightconv::cli
