#pragma once

#include <string>

namespace heightconv::maps {

// A coordinate system given as WKT in the form Esri's .prj files hold it (WKT1 in Esri's
// names, on one line), as GDAL's drivers write a .prj. Throws Error for a text GDAL does not
// read as a coordinate system.
std::string EsriProjectionText(const std::string& wkt);

}  // namespace heightconv::maps
