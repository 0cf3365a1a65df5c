// The WMF records whose parameters take more than a line to read: fonts, text and bitmaps.

#include <algorithm>
#include <vector>

#include "picture/metafile/ansi_text.h"
#include "picture/metafile/font_fields.h"
#include "picture/metafile/metafile_dib.h"
#include "picture/metafile/wmf_player.h"

namespace heightconv::metafile {
namespace {

// A Font object's FaceName: at most 32 bytes, ended by a null.
constexpr qsizetype kFaceNameBytes = 32;

// Strings are padded to a whole number of 16-bit words.
void SkipPadding(RecordCursor& fields, qint64 string_bytes) {
    fields.Skip(string_bytes % 2);
}

}  // namespace

// META_CREATEFONTINDIRECT: a Font object, the fields up to PitchAndFamily and the FaceName.
void WmfPlayer::CreateFontIndirect(RecordCursor f) {
    Font font = ReadFontUpToFaceName(f, FontIntegers::SixteenBits);
    const QByteArrayView rest = f.Rest();
    const QByteArrayView face = rest.first(std::min(rest.size(), kFaceNameBytes));
    const qsizetype end = face.indexOf('\0');
    font.face = FromAnsi(end < 0 ? face : face.first(end));
    canvas_.StoreObjectInFreeSlot(font);
}

// META_TEXTOUT: StringLength, String, YStart, XStart.
void WmfPlayer::TextOut(RecordCursor f) {
    const qint64 count = f.U16();
    const QString text = FromAnsi(f.Bytes(count));
    SkipPadding(f, count);
    canvas_.Text(ReadYX(f), text, 0, std::nullopt, {});
}

// META_EXTTEXTOUT: Y, X, StringLength, fwOpts, Rectangle (with ETO_OPAQUE or ETO_CLIPPED only),
// String, and Dx when the record has room for it.
void WmfPlayer::ExtTextOut(RecordCursor f) {
    const QPointF reference = ReadYX(f);
    const qint64 count = f.U16();
    const unsigned options = f.U16();
    std::optional<QRectF> rect;
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        const QPointF top_left = f.PointS();
        const QPointF bottom_right = f.PointS();
        rect = QRectF(top_left, bottom_right);
    }
    const QString text = FromAnsi(f.Bytes(count));
    SkipPadding(f, count);
    std::vector<double> advances;
    if (f.Remaining() >= 2 * count) {
        advances.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            advances.push_back(f.I16());
    }
    canvas_.Text(reference, text, options, rect, advances);
}

// META_DIBBITBLT, META_DIBSTRETCHBLT and META_STRETCHDIB: RasterOperation, for META_STRETCHDIB
// ColorUsage, the source (META_DIBBITBLT: its origin only) and target rectangles, then a packed
// DIB. The first two may come without a bitmap, a spare parameter after the source in its place,
// to paint with the brush; their function's high byte is then their count of parameter words.
void WmfPlayer::Blt(RecordCursor f, std::uint16_t function) {
    const qint64 parameter_words = f.Remaining() / 2;
    const bool stretch_dib = function == META_STRETCHDIB;
    const bool without_bitmap = !stretch_dib && parameter_words == function >> 8;
    const std::uint32_t raster_op = f.U32();
    const unsigned usage = stretch_dib ? f.U16() : unsigned{DIB_RGB_COLORS};
    QRectF source;
    if (function == META_DIBBITBLT) {
        source.moveTo(ReadYX(f));
    } else {
        source = ReadHeightWidthYX(f);
    }
    if (without_bitmap)
        f.Skip(2);
    const QRectF target = ReadHeightWidthYX(f);
    if (function == META_DIBBITBLT)
        source.setSize(target.size());
    if (without_bitmap) {
        canvas_.PatternBlt(target, raster_op);
        return;
    }
    if (usage != DIB_RGB_COLORS)
        return;
    const QByteArrayView dib = f.Rest();
    const QImage image = DecodePackedDibOrNull(dib);
    if (image.isNull())
        return;
    if (stretch_dib)
        source = SourceRowsTopDown(dib, image, source);
    canvas_.DrawBitmap(image, source, target);
}

}  // namespace heightconv::metafile
