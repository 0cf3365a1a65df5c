/*
 * Reads where a record keeps its bitmap and decodes it on request. The two readers differ only in
 * whether the usage comes before or after the four placement fields, and each leaves the cursor
 * behind the last one, so callers can read on from there.
 */
#include "picture/metafile/emf_bitmap.h"

#include "picture/metafile/metafile_dib.h"

namespace heightconv::metafile {
namespace {

void ReadPlacement(RecordCursor& fields, EmfBitmap& bitmap) {
    bitmap.infoAt = fields.U32();
    bitmap.infoBytes = fields.U32();
    bitmap.bitsAt = fields.U32();
    bitmap.bitsBytes = fields.U32();
}

}  // namespace

EmfBitmap ReadUsageAndBitmap(RecordCursor& fields) {
    EmfBitmap bitmap;
    bitmap.usage = fields.U32();
    ReadPlacement(fields, bitmap);
    return bitmap;
}

EmfBitmap ReadBitmapAndUsage(RecordCursor& fields) {
    EmfBitmap bitmap;
    ReadPlacement(fields, bitmap);
    bitmap.usage = fields.U32();
    return bitmap;
}

QImage DecodeBitmap(const RecordCursor& record, const EmfBitmap& bitmap) {
    // Tested before any offset is followed, so a record without a bitmap gives a null image
    // whatever its offsets hold.
    if (bitmap.infoBytes == 0 || bitmap.usage != DIB_RGB_COLORS)
        return {};
    const QByteArrayView info = record.At(bitmap.infoAt).Bytes(bitmap.infoBytes);
    const QByteArrayView bits = record.At(bitmap.bitsAt).Bytes(bitmap.bitsBytes);
    return DecodeDibOrNull(info, bits);
}

}  // namespace heightconv::metafile
