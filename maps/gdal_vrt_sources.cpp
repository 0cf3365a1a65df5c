#include "maps/gdal_vrt_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "maps/gdal_library.h"
#include "maps/gdal_no_network.h"
#include "maps/gdal_open_policy.h"
#include "maps/map_failures.h"

namespace heightconv::maps {
namespace {

// The elements and attributes of GDAL's VRT format that name files or read them raw.
constexpr char kRootElement[] = "=VRTDataset";
constexpr char kBandElement[] = "VRTRasterBand";
constexpr char kSubClassAttribute[] = "subClass";
constexpr char kRawBandSubClass[] = "VRTRawRasterBand";
constexpr char kSourceFilenameElement[] = "SourceFilename";
constexpr char kSourceDatasetElement[] = "SourceDataset";  // of a warped VRT
constexpr char kRelativeAttribute[] = "relativeToVRT";
// GDAL's own default: sources are relative to the working folder unless they say otherwise.
constexpr char kSourceRelativeDefault[] = "0";
// GDAL's buffer for the target of a link; and a bound on the links followed, as the system's.
constexpr std::size_t kLinkBuffer = 2048;
constexpr int kMostLinks = 40;

using XmlTree = CPLXMLTreeCloser;

// The folder that GDAL resolves the VRT's relative sources against: the VRT's own, after the
// links that name the file itself are followed, as GDAL follows them.
std::string FolderOfVrt(const std::string& vrt_path) {
    char* working = CPLGetCurrentDir();
    std::string current = CPLProjectRelativeFilename(working ? working : "", vrt_path.c_str());
    CPLFree(working);
    const std::string initial = current;
    std::array<char, kLinkBuffer> target{};
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            break;
        target[std::min<std::size_t>(static_cast<std::size_t>(length), target.size() - 1)] = '\0';
        current = CPLProjectRelativeFilename(CPLGetDirname(current.c_str()), target.data());
    }
    return CPLGetPath(current == initial ? vrt_path.c_str() : current.c_str());
}

class SourceWalk {
  public:
    // `vrt_name` is how a refusal names the VRT: empty for the file the user named.
    void Walk(const std::string& vrt_path, const std::string& vrt_name, int depth) {
        const XmlTree tree = ReadVrt(vrt_path);
        const CPLXMLNode* root = tree ? CPLGetXMLNode(tree.get(), kRootElement) : nullptr;
        if (root == nullptr)
            return;  // not a VRT that GDAL would open, which GDAL says
        const std::string folder = FolderOfVrt(vrt_path);
        // Depth first over every element, without recursion: the XML may nest without bound.
        std::vector<const CPLXMLNode*> pending{root};
        while (!pending.empty()) {
            const CPLXMLNode* node = pending.back();
            pending.pop_back();
            if (node->psNext != nullptr && node != root)
                pending.push_back(node->psNext);
            if (node->eType != CXT_Element)
                continue;
            CheckElement(*node, folder, vrt_name, depth);
            if (node->psChild != nullptr)
                pending.push_back(node->psChild);
        }
    }

  private:
    static bool TooLarge(const std::string& vrt_path) {
        VSIStatBufL info;
        return VSIStatL(vrt_path.c_str(), &info) == 0 && info.st_size > kMostVrtBytes;
    }

    static XmlTree ReadVrt(const std::string& vrt_path) {
        GByte* bytes = nullptr;
        vsi_l_offset size = 0;
        CPLErrorReset();
        if (!VSIIngestFile(nullptr, vrt_path.c_str(), &bytes, &size, kMostVrtBytes)) {
            if (TooLarge(vrt_path))
                throw Error(messages::VrtTooLarge(kMostVrtBytes));
            return XmlTree(nullptr);  // unreadable: GDAL says why when it opens it
        }
        XmlTree tree(CPLParseXMLString(reinterpret_cast<const char*>(bytes)));
        VSIFree(bytes);
        return tree;
    }

    void CheckElement(const CPLXMLNode& node, const std::string& folder,
                      const std::string& vrt_name, int depth) {
        if (EQUAL(node.pszValue, kBandElement) &&
            EQUAL(CPLGetXMLValue(&node, kSubClassAttribute, ""), kRawBandSubClass)) {
            Refuse(vrt_name, CPLGetXMLValue(&node, kSourceFilenameElement, ""),
                   messages::kVrtRawBand);
        }
        if (!EQUAL(node.pszValue, kSourceFilenameElement) &&
            !EQUAL(node.pszValue, kSourceDatasetElement))
            return;
        // The name as GDAL takes it: the element's one text, else no source at all.
        const char* written = CPLGetXMLValue(&node, nullptr, nullptr);
        if (written == nullptr)
            return;
        const bool relative =
            std::atoi(CPLGetXMLValue(&node, kRelativeAttribute, kSourceRelativeDefault)) != 0;
        const std::string resolved =
            relative ? CPLProjectRelativeFilename(folder.c_str(), written) : written;
        CheckSource(vrt_name, written, resolved, depth);
    }

    void CheckSource(const std::string& vrt_name, const std::string& written,
                     const std::string& resolved, int depth) {
        if (IsNetworkPath(written) || IsNetworkPath(resolved))
            Refuse(vrt_name, written, messages::kVrtSourceOnTheNetwork, false);
        if (!checked_.insert(resolved).second)
            return;  // once per file, also when VRTs name each other
        if (static_cast<int>(checked_.size()) > kMostVrtSources)
            Refuse(vrt_name, written, messages::VrtTooManySources(kMostVrtSources));
        const char* driver = DriverOfExtension(resolved);
        if (!NamesALocalFile(resolved))
            Refuse(vrt_name, written, messages::kVrtSourceNotLocal);
        if (!resolved.starts_with(kMemoryFiles)) {
            const DiskFile file = LookAtDiskFile(resolved);
            if (file.kind == DiskFile::Kind::Missing)
                return;  // GDAL fails, naming it, when a band needs it
            if (file.kind != DiskFile::Kind::Regular)
                Refuse(vrt_name, written, messages::kVrtSourceNotAFile);
            if (file.systemFile)
                Refuse(vrt_name, written, messages::kVrtSourceSystemFile);
        }
        if (driver == nullptr)
            Refuse(vrt_name, written, messages::VrtSourceExtension(LowerCaseExtensionOf(resolved)));
        if (std::string_view(driver) == kVrtDriver)
            WalkSourceVrt(vrt_name, written, resolved, depth);
        OpenWithItsDriver(vrt_name, written, resolved, driver);
    }

    void WalkSourceVrt(const std::string& vrt_name, const std::string& written,
                       const std::string& resolved, int depth) {
        if (depth + 1 > kMostVrtDepth)
            Refuse(vrt_name, written, messages::VrtTooDeep(kMostVrtDepth));
        if (TooLarge(resolved))
            Refuse(vrt_name, written, messages::VrtTooLarge(kMostVrtBytes));
        Walk(resolved, resolved, depth + 1);
    }

    static void OpenWithItsDriver(const std::string& vrt_name, const std::string& written,
                                  const std::string& resolved, const char* driver) {
        const std::array<const char*, 2> only{driver, nullptr};
        CPLErrorReset();
        GDALDatasetUniquePtr dataset(GDALDataset::Open(
            resolved.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
            only.data(), nullptr, nullptr));
        if (!dataset)
            Refuse(vrt_name, written, messages::VrtSourceNotOpened(driver, LastGdalError()));
        try {
            CheckDecodedBlockBytes(*dataset);
        } catch (const Error& error) {
            throw ReadIfTrusted(messages::VrtSourceRefused(vrt_name, written, ""),
                                std::current_exception(), error.what());
        }
    }

    // `trust_reads_it`: whether --trust-raster would have GDAL read it.
    [[noreturn]] static void Refuse(const std::string& vrt_name, const std::string& source,
                                    const std::string& reason, bool trust_reads_it = true) {
        const std::string message = messages::VrtSourceRefused(vrt_name, source, reason);
        if (trust_reads_it)
            throw ReadIfTrusted(message);
        throw Error(message);
    }

    std::set<std::string> checked_;
};

}  // namespace

void CheckVrtSources(const std::string& vrt_path) {
    SourceWalk().Walk(vrt_path, "", 0);
}

}  // namespace heightconv::maps
