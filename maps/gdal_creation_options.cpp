#include "maps/gdal_creation_options.h"

#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <gdal.h>

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "core/error.h"
#include "maps/map_messages.h"

namespace heightconv::maps {
namespace {

constexpr char kDriverName[] = "GTiff";
constexpr char kTileSide[] = "256";  // one tile row per strip of blocks
constexpr char kCompressName[] = "COMPRESS";
constexpr char kPredictorName[] = "PREDICTOR";
constexpr char kThreadsName[] = "NUM_THREADS";
// Compressions that take GDAL's predictor.
constexpr std::array<std::string_view, 4> kPredictedCompressions{"DEFLATE", "LZW", "ZSTD", "LZMA"};
// Options that write a file beside the GeoTIFF: the file would be named after the temporary
// file that is renamed into place, and be left behind.
constexpr std::array<std::string_view, 3> kSideFileOptions{"TFW", "RPB", "RPCTXT"};
// The element and attribute of the driver's list of creation options.
constexpr char kOptionElement[] = "Option";
constexpr char kNameAttribute[] = "name";

// The names of the driver's creation options, in capitals.
std::set<std::string> DriverOptionNames(GDALDriverH driver) {
    std::set<std::string> names;
    const char* list = GDALGetMetadataItem(driver, GDAL_DMD_CREATIONOPTIONLIST, nullptr);
    CPLXMLNode* root = list != nullptr ? CPLParseXMLString(list) : nullptr;
    for (const CPLXMLNode* top = root; top != nullptr; top = top->psNext) {
        for (const CPLXMLNode* node = top->psChild; node != nullptr; node = node->psNext) {
            if (node->eType != CXT_Element || std::string_view(node->pszValue) != kOptionElement)
                continue;
            if (const char* name = CPLGetXMLValue(node, kNameAttribute, nullptr))
                names.insert(CPLString(name).toupper());
        }
    }
    if (root != nullptr)
        CPLDestroyXMLNode(root);
    return names;
}

// What the driver says of one option's value: "" when it takes it.
struct Complaint {
    std::string text;
};

void CPL_STDCALL KeepComplaint(CPLErr, CPLErrorNum, const char* message) {
    auto* complaint = static_cast<Complaint*>(CPLGetErrorHandlerUserData());
    if (complaint != nullptr && complaint->text.empty() && message != nullptr)
        complaint->text = message;
}

void CheckUserOption(GDALDriverH driver, const std::set<std::string>& names,
                     const std::pair<std::string, std::string>& option) {
    const auto& [name, value] = option;
    if (names.count(name) == 0)
        throw Error(messages::CreationOptionUnknown(name));
    if (std::find(kSideFileOptions.begin(), kSideFileOptions.end(), name) != kSideFileOptions.end())
        throw Error(messages::CreationOptionMakesSideFile(name));
    const std::string text = name + "=" + value;
    const char* const one[] = {text.c_str(), nullptr};
    Complaint complaint;
    CPLPushErrorHandlerEx(KeepComplaint, &complaint);
    const int valid = GDALValidateCreationOptions(driver, const_cast<char**>(one));
    CPLPopErrorHandler();
    if (!valid)
        throw Error(messages::CreationOptionRefused(
            name, value, complaint.text.empty() ? messages::kNoReasonGiven : complaint.text));
}

// Sets `name` in `options`, replacing one of the same name.
void Set(CreationOptions& options, const std::string& name, const std::string& value) {
    const auto same = std::find_if(options.begin(), options.end(),
                                   [&name](const auto& option) { return option.first == name; });
    if (same != options.end())
        same->second = value;
    else
        options.emplace_back(name, value);
}

const std::string* Find(const CreationOptions& options, std::string_view name) {
    for (const auto& option : options) {
        if (option.first == name)
            return &option.second;
    }
    return nullptr;
}

}  // namespace

CreationOptions GeoTiffCreationOptions(int threads, const CreationOptions& user) {
    if (!user.empty()) {
        GDALDriverH driver = GDALGetDriverByName(kDriverName);
        if (driver == nullptr)
            throw Error(messages::GdalCannotWrite("no GTiff driver"));
        const std::set<std::string> names = DriverOptionNames(driver);
        for (const auto& option : user)
            CheckUserOption(driver, names, option);
    }
    CreationOptions options{
        {"TILED", "YES"},
        {"BLOCKXSIZE", kTileSide},
        {"BLOCKYSIZE", kTileSide},
        {kCompressName, "DEFLATE"},
        // Neighbours' differences, which compress far better for terrain.
        {kPredictorName, "2"},
        {"BIGTIFF", "IF_SAFER"},
        {kThreadsName, std::to_string(threads)},
    };
    for (const auto& [name, value] : user)
        Set(options, name, value);
    const std::string compression = CPLString(*Find(options, kCompressName)).toupper();
    const bool predicted = std::find(kPredictedCompressions.begin(), kPredictedCompressions.end(),
                                     compression) != kPredictedCompressions.end();
    if (!predicted && Find(user, kPredictorName) == nullptr) {
        options.erase(std::find_if(options.begin(), options.end(), [](const auto& option) {
            return option.first == kPredictorName;
        }));
    }
    return options;
}

std::vector<std::string> CreationOptionTexts(const CreationOptions& options) {
    std::vector<std::string> texts;
    for (const auto& [name, value] : options)
        texts.push_back(name + "=" + value);
    return texts;
}

}  // namespace heightconv::maps
