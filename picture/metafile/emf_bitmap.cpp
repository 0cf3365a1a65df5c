#include "picture/metafile/emf_bitmap.h"

#include "picture/metafile/metafile_dib.h"

namespace heightconv::metafile {
namespace {

void ReadPlacement(RecordCursor& fields, EmfBitmap& bitmap) {
    bitmap.info_at = fields.U32();
    bitmap.info_bytes = fields.U32();
    bitmap.bits_at = fields.U32();
    bitmap.bits_bytes = fields.U32();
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
    if (bitmap.info_bytes == 0 || bitmap.usage != DIB_RGB_COLORS)
        return {};
    const QByteArrayView info = record.At(bitmap.info_at).Bytes(bitmap.info_bytes);
    const QByteArrayView bits = record.At(bitmap.bits_at).Bytes(bitmap.bits_bytes);
    return DecodeDibOrNull(info, bits);
}

}  // namespace heightconv::metafile
