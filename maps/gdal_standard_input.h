#pragma once

#include <string>

#include "maps/gdal_map_reader.h"

namespace heightconv::maps {

// Standard input's copy, for a driver that knows its files by their names, in GDAL's memory
// under a name the driver accepts: the copy itself, mapped, not a second one. Otherwise nothing,
// and the path stays as it is. Throws Error for a driver GDAL does not have.
class NamedStandardInput {
  public:
    NamedStandardInput(const std::string& path, const RasterChoices& choices);
    ~NamedStandardInput();
    NamedStandardInput(const NamedStandardInput&) = delete;
    NamedStandardInput& operator=(const NamedStandardInput&) = delete;

    // Where GDAL opens the raster.
    const std::string& Path() const { return path_; }

  private:
    void Map(const std::string& path);
    void Unmap();
    unsigned char* Bytes() { return mapped_ != nullptr ? mapped_ : &empty_; }

    std::string path_;
    unsigned char* mapped_ = nullptr;
    unsigned char empty_ = 0;
    unsigned long long size_ = 0;
    bool inMemory_ = false;
};

}  // namespace heightconv::maps
