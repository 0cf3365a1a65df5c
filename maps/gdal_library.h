#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace heightconv::maps {

// GDAL's block cache unless the user sets GDAL_CACHEMAX: enough for the blocks that a band
// crosses, small enough that memory does not grow with the map.
inline constexpr std::int64_t kGdalCacheBytes = std::int64_t{32} << 20;

// GDAL's names: its virtual file systems start with "/vsi", its memory files with "/vsimem/", a
// URL holds "://", and a VRT's driver is "VRT".
inline constexpr std::string_view kVirtualFilePrefix = "/vsi";
inline constexpr std::string_view kMemoryFiles = "/vsimem/";
inline constexpr std::string_view kUrlMark = "://";
inline constexpr char kVrtDriver[] = "VRT";

// Readies GDAL once per process: its drivers, its block cache, direct reads of uncompressed
// GeoTIFFs, and its messages, which reach the console only with HEIGHTCONV_DIAGNOSTICS set (as
// for the window); otherwise the user hears of them only through the failure that names the file.
void UseGdal();

// GDAL's last error on this thread, on one line; kNoReasonGiven when it gave none.
std::string LastGdalError();

}  // namespace heightconv::maps
