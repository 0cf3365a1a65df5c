#pragma once

#include <string>

namespace heightconv::maps {

// A raster this program reads never reaches a network, whatever it names: GDAL's network file
// systems (/vsicurl/, the cloud stores, WebHDFS ...) refuse every path, its HTTP client
// (CPLHTTPFetch, which the web-service drivers use) refuses every request, and the drivers of
// web services and databases, some of which have network clients of their own, are taken out.
// Once per process, after GDAL's drivers are registered and before any dataset is opened.
void CutGdalFromTheNetwork();

// Whether GDAL would look for `path` on the network: a URL, or a name in one of the file systems
// that the cut refuses.
bool IsNetworkPath(const std::string& path);

}  // namespace heightconv::maps
