#pragma once

#include <QImage>
#include <cstdint>

#include "picture/metafile/metafile_records.h"
#include "picture/metafile/record_cursor.h"

// The bitmap an EMF record carries: its info header and bits lie in the record, where offset
// fields point.
namespace heightconv::metafile {

struct EmfBitmap {
    std::uint32_t usage = DIB_RGB_COLORS;  // DIBColors
    qint64 infoAt = 0;                     // from the start of the record
    qint64 infoBytes = 0;
    qint64 bitsAt = 0;
    qint64 bitsBytes = 0;
};

// UsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc and cbBitsSrc, in that order.
EmfBitmap ReadUsageAndBitmap(RecordCursor& fields);
// offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc and then UsageSrc.
EmfBitmap ReadBitmapAndUsage(RecordCursor& fields);

// The bitmap decoded, or a null image when there is none, it uses DIB_PAL_COLORS or the reader
// refuses it. Throws ReadPastEnd when it does not lie inside `record`.
QImage DecodeBitmap(const RecordCursor& record, const EmfBitmap& bitmap);

}  // namespace heightconv::metafile
