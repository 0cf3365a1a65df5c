#include "maps/gdal_open_policy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "maps/gdal_library.h"
#include "maps/gdal_no_network.h"
#include "maps/gdal_vrt_sources.h"
#include "maps/map_failures.h"

namespace heightconv::maps {
namespace {

// Archives of local files, which a name may reach into: the archive is what the disk holds.
constexpr std::array<std::string_view, 3> kArchivePrefixes = {"/vsizip/", "/vsigzip/", "/vsitar/"};
constexpr std::array<std::string_view, 3> kSystemFolders = {"/proc", "/sys", "/dev"};
constexpr char kSrtmExtension[] = ".hgt";
constexpr char kRasterExtensions[] = ".tif, .tiff, .hgt, .asc or .vrt";
constexpr char kInterleaveItem[] = "INTERLEAVE";
constexpr char kImageStructure[] = "IMAGE_STRUCTURE";
constexpr char kPixelInterleaved[] = "PIXEL";

struct ExtensionDriver {
    std::string_view extension;
    const char* driver;
};
constexpr std::array<ExtensionDriver, 5> kExtensionDrivers{{
    {".tif", "GTiff"},
    {".tiff", "GTiff"},
    {".hgt", "SRTMHGT"},
    {".asc", "AAIGrid"},
    {".vrt", kVrtDriver},
}};

// Formats whose files name other files, which the driver then reads as pixels (a PDS label
// points at any file as its image, HDF5 stores data in external raw files, a KML super-overlay
// names any raster): left out of --format gdal, as a VRT's raw bands are refused.
constexpr std::array<const char*, 11> kDriversNamingOtherFiles = {
    "MRF", "PDS",  "PDS4",      "ISIS2", "ISIS3",           "VICAR",
    "ERS", "HDF5", "HDF5Image", "BAG",   "KMLSUPEROVERLAY",
};

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A null-terminated list for GDALOpenEx and GDALIdentifyDriverEx; empty means every driver.
class DriverList {
  public:
    void Add(const char* driver) { names_.push_back(driver); }
    const char* const* List() {
        if (names_.empty())
            return nullptr;
        terminated_ = names_;
        terminated_.push_back(nullptr);
        return terminated_.data();
    }

  private:
    std::vector<const char*> names_;
    std::vector<const char*> terminated_;
};

bool NamesOtherFiles(const char* driver) {
    return std::any_of(kDriversNamingOtherFiles.begin(), kDriversNamingOtherFiles.end(),
                       [driver](const char* named) { return std::string_view(named) == driver; });
}

DriverList AllowedDrivers(const std::string& path, const RasterTrust& trust,
                          const std::string& named) {
    DriverList allowed;
    if (!named.empty()) {
        if (!trust.trusted && NamesOtherFiles(named.c_str()))
            throw ReadIfTrusted(messages::DriverNamesOtherFiles(named));
        allowed.Add(named.c_str());
        return allowed;
    }
    if (trust.trusted)
        return allowed;
    if (!trust.anyLocalDriver) {
        const char* driver = DriverOfExtension(path);
        if (driver == nullptr)
            throw RasterKindUnknown(
                messages::UnusableExtension(LowerCaseExtensionOf(path), kRasterExtensions));
        allowed.Add(driver);
        return allowed;
    }
    GDALDriverManager* drivers = GetGDALDriverManager();
    for (int i = 0; i < drivers->GetDriverCount(); ++i) {
        GDALDriver* driver = drivers->GetDriver(i);
        if (driver->GetMetadataItem(GDAL_DCAP_RASTER) != nullptr &&
            !NamesOtherFiles(driver->GetDescription()))
            allowed.Add(driver->GetDescription());
    }
    return allowed;
}

bool IsSystemPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return false;
    const std::string_view resolved(real.get());
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(), [&](std::string_view folder) {
        return resolved == folder ||
               (resolved.starts_with(folder) && resolved[folder.size()] == '/');
    });
}

DiskFile LookAtPlainPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {DiskFile::Kind::Missing, false};
    DiskFile file;
    file.kind = S_ISREG(info.st_mode)   ? DiskFile::Kind::Regular
                : S_ISDIR(info.st_mode) ? DiskFile::Kind::Folder
                                        : DiskFile::Kind::Special;
    file.systemFile = IsSystemPath(path);
    return file;
}

// The archive under a name inside it: the first leading part of the path that is no folder.
DiskFile LookAtArchiveOf(std::string_view rest) {
    if (rest.starts_with('{')) {
        const std::size_t end = rest.find('}');
        return LookAtDiskFile(std::string(
            rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1)));
    }
    if (rest.starts_with(kVirtualFilePrefix))
        return LookAtDiskFile(std::string(rest));
    for (std::size_t end = rest.find('/', 1);; end = rest.find('/', end + 1)) {
        const DiskFile part = LookAtPlainPath(std::string(rest.substr(0, end)));
        if (part.kind != DiskFile::Kind::Folder || end == std::string_view::npos)
            return part;
    }
}

// What GDAL's messages call standard input, whose copy has a name of the program's own.
constexpr char kStandardInputName[] = "standard input";

std::string WithoutPath(std::string reason, const std::string& path) {
    for (std::size_t at = reason.find(path); at != std::string::npos; at = reason.find(path, at))
        reason.replace(at, path.size(), kStandardInputName);
    return reason;
}

// Throws why GDAL cannot open the file, in the words of the other readers for a file that is
// missing or unreadable, else GDAL's own (also for its virtual file systems and
// "DRIVER:file:part" names, which are no files), as the failure that a setting would get past
// where one would (map_failures.h).

[[noreturn]] void RefuseOpening(const std::string& path, const RasterChoices& choices) {
    if (choices.standardInput) {
        const std::string message = messages::RasterNotOpened(WithoutPath(LastGdalError(), path));
        if (choices.driver.empty())
            throw StandardInputNeedsDriver(message);
        throw Error(message);
    }
    const RasterTrust& trust = choices.trust;
    const std::string reason = LastGdalError();
    if (!path.starts_with(kVirtualFilePrefix) && path.find(':') == std::string::npos) {
        // Not waiting for a writer, should the path be a pipe.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            throw Error(FileErrorMessage(errno, true, path));
        ::close(fd);
    }
    std::string message = messages::RasterNotOpened(reason);
    if (!trust.anyLocalDriver && !trust.trusted && choices.driver.empty()) {
        // A file of another kind under this name: say what GDAL finds it is.
        GDALDriverH other = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
        if (other != nullptr) {
            throw RasterOfAnotherKind(message, GDALGetDriverShortName(other),
                                      LowerCaseExtensionOf(path), DriverOfExtension(path));
        }
    }
    if (choices.driver.empty() && LowerCaseExtensionOf(path) == kSrtmExtension)
        message += messages::kHgtNameHint;
    throw Error(message);
}

GDALDatasetUniquePtr OpenWith(const std::string& path, DriverList& drivers,
                              const RasterChoices& choices) {
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                          drivers.List(), nullptr, nullptr));
    if (!dataset)
        RefuseOpening(path, choices);
    return dataset;
}

}  // namespace

std::string LowerCaseExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return LowerCase(std::string_view(path).substr(dot));
}

const char* DriverOfExtension(const std::string& path) {
    const std::string extension = LowerCaseExtensionOf(path);
    for (const auto& [known, driver] : kExtensionDrivers) {
        if (extension == known)
            return driver;
    }
    return nullptr;
}

DiskFile LookAtDiskFile(const std::string& gdal_path) {
    for (const std::string_view prefix : kArchivePrefixes) {
        if (gdal_path.starts_with(prefix))
            return LookAtArchiveOf(std::string_view(gdal_path).substr(prefix.size()));
    }
    if (gdal_path.empty() || gdal_path.starts_with(kVirtualFilePrefix))
        return {};
    return LookAtPlainPath(gdal_path);
}

bool NamesALocalFile(const std::string& gdal_path) {
    if (gdal_path.empty() || gdal_path.find(kUrlMark) != std::string::npos ||
        gdal_path.front() == '<')
        return false;
    if (gdal_path.starts_with(kMemoryFiles))
        return true;
    for (const std::string_view prefix : kArchivePrefixes) {
        if (gdal_path.starts_with(prefix))
            return NamesALocalFile(gdal_path.substr(prefix.size()).starts_with('{')
                                       ? gdal_path.substr(prefix.size() + 1)
                                       : gdal_path.substr(prefix.size()));
    }
    return !gdal_path.starts_with(kVirtualFilePrefix) && gdal_path.find(':') == std::string::npos;
}

void CheckDecodedBlockBytes(GDALDataset& dataset) {
    const int band_count = dataset.GetRasterCount();
    std::int64_t largest = 0;
    int width = 0;
    int height = 0;
    for (int b = 1; b <= band_count; ++b) {
        GDALRasterBand* band = dataset.GetRasterBand(b);
        int block_width = 0;
        int block_height = 0;
        band->GetBlockSize(&block_width, &block_height);
        const std::int64_t bytes = std::int64_t{block_width} * block_height *
                                   GDALGetDataTypeSizeBytes(band->GetRasterDataType());
        if (bytes > largest) {
            largest = bytes;
            width = block_width;
            height = block_height;
        }
    }
    const char* interleave = dataset.GetMetadataItem(kInterleaveItem, kImageStructure);
    const bool together = band_count > 1 && interleave != nullptr &&
                          std::string_view(interleave) == kPixelInterleaved;
    const std::int64_t decoded = together ? largest * band_count : largest;
    if (decoded > kMostDecodedBlockBytes) {
        throw BlockTooLargeUntrusted(messages::RasterBlockTooLarge(
            width, height, together ? band_count : 1, decoded, kMostDecodedBlockBytes));
    }
}

OpenedRaster OpenRaster(const std::string& path, const RasterChoices& choices) {
    const RasterTrust& trust = choices.trust;
    UseGdal();
    if (IsNetworkPath(path))
        throw Error(messages::kNoNetwork);
    if (LookAtDiskFile(path).kind == DiskFile::Kind::Special)
        throw Error(messages::kNotARegularFile);
    DriverList allowed = AllowedDrivers(path, trust, choices.driver);
    CPLErrorReset();
    GDALDriverH found = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, allowed.List(), nullptr);
    if (found == nullptr) {
        // Opening gives GDAL's reason; a driver that did not know the file may still open it.
        OpenedRaster opened{OpenWith(path, allowed, choices), {}};
        found = opened.dataset->GetDriver();
    }
    const char* driver = GDALGetDriverShortName(found);
    if (!trust.trusted && std::string_view(driver) == kVrtDriver)
        CheckVrtSources(path);
    DriverList only;
    only.Add(driver);
    OpenedRaster opened{OpenWith(path, only, choices), driver};
    if (!trust.trusted)
        CheckDecodedBlockBytes(*opened.dataset);
    return opened;
}

GDALDatasetUniquePtr OpenRasterAgain(const std::string& path, const std::string& driver) {
    DriverList only;
    only.Add(driver.c_str());
    RasterChoices again;
    again.trust = RasterTrust{true, true};
    return OpenWith(path, only, again);
}

}  // namespace heightconv::maps
