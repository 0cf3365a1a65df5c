#include "maps/gdal_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "maps/gdal_module.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr char kProgramLink[] = "/proc/self/exe";

// The folder of the running program, or "" when the system does not say.
std::string ProgramFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink(kProgramLink, path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    const std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.find_last_of('/'));
}

// Where the module may be: beside the program in a build tree, else where it was installed with
// it. Only places fixed relative to the program are tried: never the working folder or a
// variable that could make the program load other code.
std::vector<std::string> ModuleCandidates() {
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return {};
    return {folder + "/" + kGdalModuleName,
            folder + "/" + HEIGHTCONV_GDAL_MODULE_FOLDER + "/" + kGdalModuleName};
}

const GdalEntryPoints* LoadModule(std::string& reason) {
    for (const std::string& candidate : ModuleCandidates()) {
        if (::access(candidate.c_str(), F_OK) != 0)
            continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = ::dlerror();
            reason = error != nullptr ? error : candidate;
            return nullptr;
        }
        using Identity = const HeightconvGdalIdentity* (*)();
        auto* identity = reinterpret_cast<Identity>(::dlsym(module, kGdalIdentitySymbol));
        if (identity == nullptr) {
            reason = messages::GdalModuleOfAnotherBuild(candidate, "", 0, HEIGHTCONV_VERSION,
                                                        kGdalModuleInterface);
            return nullptr;
        }
        const HeightconvGdalIdentity& built = *identity();
        if (built.programVersion != std::string_view(HEIGHTCONV_VERSION) ||
            built.interfaceRevision != kGdalModuleInterface) {
            reason = messages::GdalModuleOfAnotherBuild(candidate, built.programVersion,
                                                        built.interfaceRevision, HEIGHTCONV_VERSION,
                                                        kGdalModuleInterface);
            return nullptr;
        }
        using EntryPoints = const GdalEntryPoints* (*)();
        auto* entry = reinterpret_cast<EntryPoints>(::dlsym(module, kGdalEntryPointsSymbol));
        if (entry == nullptr) {
            reason = candidate + " has no entry point";
            return nullptr;
        }
        return entry();
    }
    reason = std::string("no ") + kGdalModuleName + " beside the program or in its library folder";
    return nullptr;
}

// Loaded once for the process; a failure is reported to every caller.
const GdalEntryPoints& GdalModule() {
    static std::once_flag once;
    static const GdalEntryPoints* entry_points = nullptr;
    static std::string reason;
    std::call_once(once, [] { entry_points = LoadModule(reason); });
    if (entry_points == nullptr)
        throw Error(messages::GdalModuleNotLoaded(reason));
    return *entry_points;
}

}  // namespace

std::unique_ptr<RasterMapReader> OpenRasterMap(const std::string& path,
                                               const RasterChoices& choices) {
    return GdalModule().openRasterMap(path, choices);
}

std::unique_ptr<MapWriter> OpenGeoTiffMapWriter(const std::string& path, int width, int height,
                                                const GeoTiffSettings& settings) {
    return GdalModule().openGeoTiffMapWriter(path, width, height, settings);
}

std::string EsriProjectionText(const std::string& wkt) {
    return GdalModule().esriProjectionText(wkt);
}

}  // namespace heightconv::maps
