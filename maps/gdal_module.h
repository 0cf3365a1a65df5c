#pragma once

#include <memory>
#include <string>

#include "maps/gdal_map_reader.h"
#include "maps/gdal_writer.h"
#include "maps/map_writer.h"

// GDAL and the hundred libraries it brings cost about a tenth of a second at every start of the
// program, which a job runner that converts block by block would pay each time. So the code that
// uses GDAL is a module of its own, loaded the first time a raster is read or written: this is
// its one entry point. It calls back into the program (errors, messages, temporary files), whose
// symbols the program exports.
namespace heightconv::maps {

struct GdalEntryPoints {
    std::unique_ptr<RasterMapReader> (*openRasterMap)(const std::string& path,
                                                      const RasterChoices& choices);
    std::unique_ptr<MapWriter> (*openGeoTiffMapWriter)(const std::string& path, int width,
                                                       int height, const GeoTiffSettings& settings);
    std::string (*esriProjectionText)(const std::string& wkt);
};

// The module's file name, found beside the program (a build tree) or in the library folder
// the program is installed with.
inline constexpr char kGdalModuleName[] = "heightconv_gdal.so";
inline constexpr char kGdalIdentitySymbol[] = "HeightconvGdalModuleIdentity";
inline constexpr char kGdalEntryPointsSymbol[] = "HeightconvGdalEntryPoints";
// Counts the changes of the entry points and of what the module calls back in the program: a
// module built with another count (or for another version of the program) is not used.
inline constexpr int kGdalModuleInterface = 1;

// What the entry points call; the raster fuzz target, which links GDAL itself, calls them too.
std::unique_ptr<RasterMapReader> OpenRasterMapWithGdal(const std::string& path,
                                                       const RasterChoices& choices);
std::unique_ptr<MapWriter> OpenGeoTiffMapWriterWithGdal(const std::string& path, int width,
                                                        int height,
                                                        const GeoTiffSettings& settings);
std::string EsriProjectionTextWithGdal(const std::string& wkt);

}  // namespace heightconv::maps

extern "C" {
// What the program asks a module first, before it trusts the entry points' layout: a plain C
// structure that stays the same in every version.
struct HeightconvGdalIdentity {
    const char* programVersion;  // of the program the module was built with
    int interfaceRevision;       // kGdalModuleInterface when it was built
};
const HeightconvGdalIdentity* HeightconvGdalModuleIdentity();
const heightconv::maps::GdalEntryPoints* HeightconvGdalEntryPoints();
}
