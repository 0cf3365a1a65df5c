#pragma once

#include <cstdint>
#include <string>

namespace heightconv::maps {

// A VRT reads other files, its sources, and through them any file GDAL opens: a raw band takes
// any file's bytes for pixels, a source may be a device, a system file or a URL. So before GDAL
// opens a VRT, its XML is read as GDAL reads it (the same parser, names in any case, sources
// relative to the VRT as GDAL resolves them, following the VRT's own links) and every source,
// at any depth, must be what a raster named on the command line may be: a local regular file
// (or a file in an archive of one), not under /proc, /sys or /dev, opened by the one driver its
// extension names (.tif, .tiff, .hgt, .asc or .vrt, whose VRTs are read the same way) and
// within the memory bound of one block. Raw bands are refused. A source that is missing is
// left to GDAL, which fails when a band needs it.
// A file the user trusts (--trust-raster) is not walked: GDAL reads what it names, except over
// the network, which gdal_no_network.h keeps GDAL from.
// Throws Error naming the source, and the VRT below the file that names it.
void CheckVrtSources(const std::string& vrt_path);

// The bounds of the walk, so that no VRT makes it take unbounded time or memory.
inline constexpr std::int64_t kMostVrtBytes = std::int64_t{16} << 20;
inline constexpr int kMostVrtDepth = 8;
inline constexpr int kMostVrtSources = 100'000;

}  // namespace heightconv::maps
