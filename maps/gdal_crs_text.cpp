#include <ogr_spatialref.h>

#include "core/error.h"
#include "maps/gdal_library.h"
#include "maps/gdal_module.h"
#include "maps/map_messages.h"

namespace heightconv::maps {

// As GDAL's drivers write a .prj: the coordinate system in Esri's WKT1.
std::string EsriProjectionTextWithGdal(const std::string& wkt) {
    UseGdal();
    OGRSpatialReference crs;
    if (crs.importFromWkt(wkt.c_str()) != OGRERR_NONE)
        throw Error(messages::kCrsNotRead);
    char* text = nullptr;
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    const OGRErr exported = crs.exportToWkt(&text, options);
    const std::string esri = exported == OGRERR_NONE && text != nullptr ? text : "";
    CPLFree(text);
    if (esri.empty())
        throw Error(messages::kCrsNotRead);
    return esri;
}

}  // namespace heightconv::maps
