#include "maps/gdal_library.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/console_text.h"
#include "maps/gdal_no_network.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr char kCacheMaxOption[] = "GDAL_CACHEMAX";
// Uncompressed GeoTIFFs are read straight into the band, not through the block cache: a fifth
// less time and a third less memory for a striped map of 8,192²; compressed ones still go
// through the cache. Unless the user sets it.
constexpr char kDirectTiffOption[] = "GTIFF_DIRECT_IO";

// GDAL's options for reading untrusted files, set whatever the environment says:
// - no .aux.xml (or any side file) is written beside an input, nor read from beside it;
// - opening a file lists no folder (a folder of thousands of files costs seconds) and looks for
//   no side files (.ovr, .msk, .aux.xml, world files) that a driver would open in turn;
// - no Python in a VRT's pixel functions.
constexpr std::array<std::pair<const char*, const char*>, 3> kUntrustedInputOptions{{
    {"GDAL_PAM_ENABLED", "NO"},
    {"GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR"},
    {"GDAL_VRT_ENABLE_PYTHON", "NO"},
}};

// GDAL still records every error for LastGdalError; it only does not print it.
void CPL_STDCALL DropMessage(CPLErr, CPLErrorNum, const char*) {}

// As GDAL's own handler prints them, but as plain text: a message may quote a hostile file.
void CPL_STDCALL ShowMessagePlainly(CPLErr level, CPLErrorNum number, const char* message) {
    const char* kind = level == CE_Debug ? "Debug" : level == CE_Warning ? "Warning" : "ERROR";
    std::fprintf(stderr, "%s %d: %s\n", kind, number,
                 PlainText(message != nullptr ? message : "").c_str());
}

}  // namespace

void UseGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetErrorHandler(DiagnosticsWanted() ? ShowMessagePlainly : DropMessage);
        if (CPLGetConfigOption(kCacheMaxOption, nullptr) == nullptr)
            GDALSetCacheMax64(kGdalCacheBytes);
        if (CPLGetConfigOption(kDirectTiffOption, nullptr) == nullptr)
            CPLSetConfigOption(kDirectTiffOption, "YES");
        for (const auto& [option, value] : kUntrustedInputOptions)
            CPLSetConfigOption(option, value);
        GDALAllRegister();
        CutGdalFromTheNetwork();
    });
}

std::string LastGdalError() {
    std::string message = CPLGetLastErrorMsg();
    std::replace_if(
        message.begin(), message.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return message.empty() ? messages::kNoReasonGiven : message;
}

}  // namespace heightconv::maps
