#include "maps/gdal_no_network.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_http.h>
#include <cpl_string.h>
#include <cpl_vsi_virtual.h>
#include <gdal_priv.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "maps/gdal_library.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

// GDAL's file systems that stay: memory, archives of local files, parts of files, and the
// standard streams. Every other prefix GDAL knows is a network one (or one added since, which
// stays off until it is known to be local).
constexpr std::array<std::string_view, 11> kLocalFileSystems = {
    "/vsimem/",   "/vsizip/",   "/vsigzip/",  "/vsitar/",    "/vsisubfile/",         "/vsisparse/",
    "/vsicrypt/", "/vsistdin/", "/vsistdin?", "/vsistdout/", "/vsistdout_redirect/",
};
// A prefix GDAL does not list among the others but routes to /vsicurl/.
constexpr char kHiddenCurlPrefix[] = "/vsicurl?";

// Drivers of web services and databases: they fetch through their own clients (WMS its tiles,
// PostGISRaster through libpq), which the two cuts below do not reach.
constexpr std::array<const char*, 16> kNetworkDrivers = {
    "WMS",  "WMTS",   "WCS",    "HTTP", "PLMOSAIC",      "PLSCENES",  "EEDAI",  "EEDAIMG",
    "DAAS", "OGCAPI", "STACIT", "NGW",  "PostGISRaster", "GeoRaster", "TileDB", "STACTA",
};

bool IsLocalFileSystem(std::string_view prefix) {
    for (const std::string_view local : kLocalFileSystems) {
        if (prefix == local)
            return true;
    }
    return false;
}

void ReportRefusal(const char* what) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s: %s", what, messages::kNoNetwork);
}

// Stands in for a network file system: every path is missing, every open refused with our
// reason, nothing is listed or written.
class RefusingFileSystem : public VSIFilesystemHandler {
  public:
    VSIVirtualHandle* Open(const char* path, const char*, bool set_error, CSLConstList) override {
        if (set_error)
            ReportRefusal(path);
        errno = EACCES;
        return nullptr;
    }
    int Stat(const char* path, VSIStatBufL*, int flags) override {
        if ((flags & VSI_STAT_SET_ERROR_FLAG) != 0)
            ReportRefusal(path);
        errno = EACCES;
        return -1;
    }
    char** SiblingFiles(const char*) override { return nullptr; }
    bool IsLocal(const char*) override { return false; }
    bool SupportsRead(const char*) override { return false; }
};

// Every request GDAL's HTTP client is asked for ends here, unsent.
CPLHTTPResult* RefuseRequest(const char* url, CSLConstList, GDALProgressFunc, void*,
                             CPLHTTPFetchWriteFunc, void*, void*) {
    ReportRefusal(url);
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    result->nStatus = 1;
    result->pszErrBuf = CPLStrdup(messages::kNoNetwork);
    return result;
}

// What the cuts take out is kept, never freed, so that a leak checker at exit finds it still
// reachable; GDAL itself frees the file systems that stand in for them.
struct CutAway {
    std::vector<VSIFilesystemHandler*> fileSystems;
    std::vector<GDALDriver*> drivers;
};

CutAway& Kept() {
    static auto* const kKept = new CutAway;
    return *kKept;
}

}  // namespace

bool IsNetworkPath(const std::string& path) {
    if (path.find(kUrlMark) != std::string::npos)
        return true;
    if (!path.starts_with(kVirtualFilePrefix))
        return false;
    const std::size_t end = path.find_first_of("/?", kVirtualFilePrefix.size());
    return end == std::string::npos ||
           !IsLocalFileSystem(std::string_view(path).substr(0, end + 1));
}

void CutGdalFromTheNetwork() {
    CutAway& kept = Kept();
    CPLStringList prefixes(VSIGetFileSystemsPrefixes());
    prefixes.AddString(kHiddenCurlPrefix);
    for (int i = 0; i < prefixes.size(); ++i) {
        if (IsLocalFileSystem(prefixes[i]))
            continue;
        kept.fileSystems.push_back(VSIFileManager::GetHandler(prefixes[i]));
        VSIFileManager::InstallHandler(prefixes[i], new RefusingFileSystem);
    }
    CPLHTTPSetFetchCallback(RefuseRequest, nullptr);
    GDALDriverManager* drivers = GetGDALDriverManager();
    for (const char* name : kNetworkDrivers) {
        if (GDALDriver* driver = drivers->GetDriverByName(name)) {
            drivers->DeregisterDriver(driver);
            kept.drivers.push_back(driver);
        }
    }
}

}  // namespace heightconv::maps
