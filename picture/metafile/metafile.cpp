#include "picture/metafile/metafile.h"

#include "core/error.h"
#include "core/messages.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/metafile/emf_player.h"
#include "picture/metafile/metafile_records.h"
#include "picture/metafile/wmf_player.h"

namespace heightconv {

QImage RenderMetafile(QByteArrayView bytes) {
    return ReportingReadPastEnd([&]() -> QImage {
        // An enhanced metafile starts with its header record, a placeable one with its key. A
        // Windows metafile without the placeable header has no size of its own and is refused.
        const std::uint32_t first = LittleEndian(bytes).U32(0);
        if (first == metafile::META_PLACEABLE_KEY)
            return metafile::PlayPlaceableMetafile(bytes);
        if (first == metafile::EMR_HEADER)
            return metafile::PlayEnhancedMetafile(bytes);
        throw Error(messages::kMetafileNotValid);
    });
}

}  // namespace heightconv
