#pragma once

#include <gdal_priv.h>

#include <cstdint>
#include <string>

#include "maps/gdal_map_reader.h"

namespace heightconv::maps {

// A raster is untrusted input: a downloaded file may be anything that its name does not say.
// So, unless the user trusts the file (RasterTrust, in gdal_map_reader.h), its extension
// chooses the one GDAL driver that opens it, a VRT may only point at rasters of those kinds
// (see gdal_vrt_sources.h), and no raster may need more than a bounded amount of memory to
// decode. No raster, trusted or not, reaches the network (gdal_no_network.h).

// The most memory that decoding one block of a raster may take: a band's block, or the block
// of every band together for a pixel-interleaved raster, which is decoded whole to read any one
// band. Each job of tiles reads a dataset of its own.
inline constexpr std::int64_t kMostDecodedBlockBytes = std::int64_t{64} << 20;

// A dataset opened under these rules, with the driver that opened it, for the workers that
// open the file again.
struct OpenedRaster {
    GDALDatasetUniquePtr dataset;
    std::string driver;
};

// Opens `path` for reading under the choices' trust, with their driver alone when they name
// one (--format gdal:DRIVER: one of those --format gdal allows, unless the file is trusted). A
// FIFO, a device or a socket is refused at once, before GDAL waits on it; a name on the network
// is refused whatever the trust. Throws Error with the reason in the user's words: a file
// missing or unreadable, GDAL's reason why it cannot open it, a VRT source refused, a block too
// large to decode.
OpenedRaster OpenRaster(const std::string& path, const RasterChoices& choices);

// Opens the file again with the driver that opened it first, as a worker's own dataset.
GDALDatasetUniquePtr OpenRasterAgain(const std::string& path, const std::string& driver);

// The extension of the name's last part, with its dot, in lower case ("" when there is none).
std::string LowerCaseExtensionOf(const std::string& path);

// The GDAL driver that a name's extension (in any case) chooses, or nullptr for none of them:
// .tif and .tiff GTiff, .hgt SRTMHGT, .asc AAIGrid, .vrt VRT.
const char* DriverOfExtension(const std::string& path);

// What a name that GDAL opens comes to on this machine's disks: the file itself, or the archive
// that /vsizip/, /vsigzip/ or /vsitar/ read it from.
struct DiskFile {
    enum class Kind {
        NotOnDisk,  // in memory (/vsimem/) or a standard stream, or no file system's name
        Missing,
        Regular,
        Folder,
        Special,  // a FIFO, a device or a socket: reading it may wait for ever
    };
    Kind kind = Kind::NotOnDisk;
    bool systemFile = false;  // under /proc, /sys or /dev once every link is followed
};
DiskFile LookAtDiskFile(const std::string& gdal_path);

// Whether GDAL reads `gdal_path` from the disk (or from memory): no URL, no network file
// system, no "DRIVER:..." connection or syntax and no XML in place of a name.
bool NamesALocalFile(const std::string& gdal_path);

// Throws BlockTooLargeUntrusted when one block of the dataset would take more than
// kMostDecodedBlockBytes.
void CheckDecodedBlockBytes(GDALDataset& dataset);

}  // namespace heightconv::maps
