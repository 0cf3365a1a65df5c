// EMF block transfers: a bitmap, or the selected brush where a record has none.

#include "picture/metafile/emf_bitmap.h"
#include "picture/metafile/emf_player.h"
#include "picture/metafile/metafile_dib.h"

namespace heightconv::metafile {

// EMR_BITBLT and EMR_STRETCHBLT: Bounds, xDest, yDest, cxDest, cyDest, BitBltRasterOperation,
// xSrc, ySrc, XformSrc, BkColorSrc, UsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc, and
// for EMR_STRETCHBLT cxSrc and cySrc.
void EmfPlayer::BitBlt(RecordCursor f, bool stretch) {
    f.Skip(kRectLBytes);
    const QPointF target_at = f.PointL();
    const QSizeF target_size = f.SizeL();
    const QRectF target(target_at, target_size);
    const std::uint32_t raster_op = f.U32();
    const QPointF source_at = f.PointL();
    f.Skip(kXFormBytes + kColorRefBytes);
    const EmfBitmap bitmap = ReadUsageAndBitmap(f);
    const QImage source = DecodeBitmap(f, bitmap);
    if (bitmap.infoBytes == 0) {
        canvas_.PatternBlt(target, raster_op);
        return;
    }
    const QSizeF source_size = stretch ? f.SizeL() : target.size();
    canvas_.DrawBitmap(source, QRectF(source_at, source_size), target);
}

// EMR_SETDIBITSTODEVICE and EMR_STRETCHDIBITS: Bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc,
// offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc, UsageSrc, and for EMR_STRETCHDIBITS
// BitBltRasterOperation, cxDest and cyDest.
void EmfPlayer::DibBitsBlt(RecordCursor f, bool stretch) {
    f.Skip(kRectLBytes);
    const QPointF target_at = f.PointL();
    const QPointF source_at = f.PointL();
    const QSizeF source_size = f.SizeL();
    const EmfBitmap bitmap = ReadBitmapAndUsage(f);
    const QImage source = DecodeBitmap(f, bitmap);
    if (source.isNull())
        return;
    const QRectF source_rect =
        SourceRowsTopDown(f.At(bitmap.infoAt).Rest(), source, QRectF(source_at, source_size));
    QSizeF target_size = source_size;
    if (stretch) {
        f.Skip(4);  // BitBltRasterOperation
        target_size = f.SizeL();
    }
    canvas_.DrawBitmap(source, source_rect, QRectF(target_at, target_size));
}

}  // namespace heightconv::metafile
