#include "picture/metafile/metafile.h"

#include "core/error.h"
#include "picture/metafile/metafile_canvas.h"
#include "sources/picture_bytes.h"

namespace heightconv {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmrHeader = 1;

}  // namespace

QImage RenderMetafile(QByteArrayView bytes) {
    try {
        // An enhanced metafile starts with its header record, a placeable one with its key. A
        // Windows metafile without the placeable header has no size of its own and is refused.
        const std::uint32_t first = LittleEndian(bytes).U32(0);
        if (first == kPlaceableKey)
            return metafile::PlayPlaceableMetafile(bytes);
        if (first == kEmrHeader)
            return metafile::PlayEnhancedMetafile(bytes);
        throw Error(metafile::kNotValid);
    } catch (const ReadPastEnd&) {
        throw Error(kStreamReadError);
    }
}

}  // namespace heightconv
