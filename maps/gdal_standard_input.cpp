#include "maps/gdal_standard_input.h"

#include <cpl_vsi.h>
#include <fcntl.h>
#include <gdal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/error.h"
#include "core/file_io.h"
#include "maps/gdal_library.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

// An SRTM tile's name says where it lies, which is ignored here, so any tile's name will do.
constexpr char kSrtmDriver[] = "SRTMHGT";
constexpr char kAnySrtmTileName[] = "N00E000.hgt";
constexpr char kStandardInputFileName[] = "standard-input";

// The copy's name for the driver: a tile's for SRTMHGT, else one with the driver's extension.
std::string NameFor(const std::string& name, GDALDriverH driver) {
    if (name == kSrtmDriver)
        return kAnySrtmTileName;
    const char* extension = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSION, nullptr);
    return extension != nullptr && *extension != '\0'
               ? std::string(kStandardInputFileName) + "." + extension
               : std::string(kStandardInputFileName);
}

}  // namespace

NamedStandardInput::NamedStandardInput(const std::string& path, const RasterChoices& choices)
    : path_(path) {
    if (choices.driver.empty())
        return;
    UseGdal();
    GDALDriverH driver = GDALGetDriverByName(choices.driver.c_str());
    if (driver == nullptr || GDALGetMetadataItem(driver, GDAL_DCAP_RASTER, nullptr) == nullptr)
        throw Error(messages::GdalDriverUnknown(choices.driver));
    if (!choices.standardInput)
        return;
    Map(path);
    path_ = "/vsimem/heightconv-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "/" +
            NameFor(choices.driver, driver);
    VSILFILE* file = VSIFileFromMemBuffer(path_.c_str(), Bytes(), size_, FALSE);
    if (file == nullptr) {
        Unmap();
        throw Error(messages::kOutOfMemory);
    }
    VSIFCloseL(file);
    inMemory_ = true;
}

NamedStandardInput::~NamedStandardInput() {
    if (inMemory_)
        VSIUnlink(path_.c_str());
    Unmap();
}

void NamedStandardInput::Map(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error_number = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(FileErrorMessage(error_number, true, path));
    }
    size_ = static_cast<unsigned long long>(info.st_size);
    if (size_ > 0) {
        // Private: GDAL only reads, and any write it might make would stay its own.
        void* bytes = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE, fd, 0);
        mapped_ = bytes == MAP_FAILED ? nullptr : static_cast<unsigned char*>(bytes);
    }
    ::close(fd);
    if (size_ > 0 && mapped_ == nullptr)
        throw Error(messages::kOutOfMemory);
}

void NamedStandardInput::Unmap() {
    if (mapped_ != nullptr)
        ::munmap(mapped_, static_cast<std::size_t>(size_));
    mapped_ = nullptr;
}

}  // namespace heightconv::maps
