// The EMF records, one case each and each case one call: most hand their fields to the canvas as
// they are, the others are played by a function named for the record.

#include <vector>

#include "picture/metafile/emf_blend.h"
#include "picture/metafile/emf_player.h"

namespace heightconv::metafile {
namespace {

constexpr qint64 kPolyCountBytes = 4;

// `count` points, each a PointS when `small` and a PointL otherwise.
QPolygonF ReadPoints(RecordCursor& fields, qint64 count, bool small) {
    // The count comes straight from the file, so it is checked against the bytes left before
    // `reserve` allocates for it. The product is 64-bit and cannot wrap: even 4294967295 points of
    // 8 bytes fit.
    fields.Need(count * (small ? kPointSBytes : kPointLBytes));
    QPolygonF points;
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        points.append(small ? fields.PointS() : fields.PointL());
    return points;
}

// EMR_POLY* and their 16-bit forms: Bounds, Count, then the points.
QPolygonF Points(RecordCursor fields, bool small) {
    fields.Skip(kRectLBytes);
    const qint64 count = fields.U32();
    return ReadPoints(fields, count, small);
}

// EMR_POLYPOLY* and their 16-bit forms: Bounds, NumberOfPolygons, Count (of all points),
// PolygonPointCount for each figure, then all points.
std::vector<QPolygonF> Figures(RecordCursor fields, bool small) {
    fields.Skip(kRectLBytes);
    const qint64 figures = fields.U32();
    const qint64 total = fields.U32();
    fields.Need(figures * kPolyCountBytes);
    // The counts are walked twice. `fields` runs over them to build the sum and ends at the first
    // point, while this copy stays at the first count for the slicing loop below.
    RecordCursor counts = fields;
    qint64 sum = 0;
    for (qint64 i = 0; i < figures; ++i)
        sum += fields.U32();
    // `total` decides how many points are read and the counts decide how they are cut up. If they
    // disagree, slices would come out short or points would be left over, so the record is
    // rejected like one that runs past its end.
    if (sum != total)
        throw ReadPastEnd{};
    // Reading all figures' points in one go needs a single bounds check, and moves `fields` past
    // them.
    const QPolygonF all = ReadPoints(fields, total, small);
    std::vector<QPolygonF> result;
    result.reserve(figures);
    qint64 from = 0;
    for (qint64 i = 0; i < figures; ++i) {
        // With counts of 3 and 4, the first figure takes points 0 to 2 and the second points 3 to
        // 6. A count of 0 gives an empty figure and leaves `from` where it was, so the result
        // still has one entry per count.
        const qint64 count = counts.U32();
        result.push_back(all.mid(from, count));
        from += count;
    }
    return result;
}

// The rectangles of a RegionData object `bytes` long: its header (Size, Type, CountRects, ...)
// and then CountRects RectL objects from where the header ends.
std::vector<QRectF> RegionRects(RecordCursor& fields, qint64 bytes) {
    std::vector<QRectF> rects;
    // A record may carry no region data at all. The caller then gets an empty list, and no header
    // is looked for.
    if (bytes == 0)
        return rects;
    // A cursor of its own makes offsets count from the start of the region instead of the record,
    // and keeps reads within `bytes`. The caller's cursor moves past the whole object.
    RecordCursor region(fields.Bytes(bytes));
    const qint64 header_bytes = region.U32();
    region.Skip(4);  // Type
    const qint64 count = region.U32();
    // The rectangles are found by the header's stated size, not by where reading stopped. With a
    // header of 32 bytes they start at byte 32, although only the first 12 were read.
    RecordCursor data = region.At(header_bytes);
    // Checked before `reserve`, for the same reason as in ReadPoints.
    data.Need(count * kRectLBytes);
    rects.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        rects.push_back(data.RectL());
    return rects;
}

// The box and the two points of EMR_ARC, EMR_ARCTO, EMR_CHORD and EMR_PIE.
struct ArcFields {
    QRectF box;
    QPointF start;
    QPointF end;
};

ArcFields ReadArc(RecordCursor& fields) {
    const QRectF box = fields.RectL();
    const QPointF start = fields.PointL();
    const QPointF end = fields.PointL();
    return {box, start, end};
}

// EMR_SCALEVIEWPORTEXTEX and EMR_SCALEWINDOWEXTEX: xNum, xDenom, yNum, yDenom.
struct ScaleFields {
    double xNum;
    double xDenom;
    double yNum;
    double yDenom;
};

ScaleFields ReadScale(RecordCursor& fields) {
    // The four values are read in the order in which the DeviceContext scaling methods take them,
    // and widened to double to match their parameters.
    const double x_num = fields.I32();
    const double x_denom = fields.I32();
    const double y_num = fields.I32();
    const double y_denom = fields.I32();
    return {x_num, x_denom, y_num, y_denom};
}

// The records whose fields take more than one call to read and play.

// EMR_POLYDRAW and EMR_POLYDRAW16: Bounds, Count, the points, then a type byte for each.
void PlayPolyDraw(Canvas& c, RecordCursor f, bool small) {
    f.Skip(kRectLBytes);
    const qint64 count = f.U32();
    // ReadPoints leaves `f` just behind the last point, where the type bytes begin. Three 16-bit
    // points take 12 bytes, and the next 3 bytes are their types.
    const QPolygonF points = ReadPoints(f, count, small);
    c.PolyDraw(points, f.Bytes(count));
}

using ScaleExtent = void (DeviceContext::*)(double, double, double, double);

// EMR_SCALEVIEWPORTEXTEX and EMR_SCALEWINDOWEXTEX, by `scale`.
void PlayScaleExt(DeviceContext& dc, RecordCursor f, ScaleExtent scale) {
    const ScaleFields s = ReadScale(f);
    (dc.*scale)(s.xNum, s.xDenom, s.yNum, s.yDenom);
}

// EMR_SETPIXELV: Pixel, Color.
void PlaySetPixelV(Canvas& c, RecordCursor f) {
    // Read into a local first, because C++ does not fix the order in which function arguments are
    // evaluated. With both reads inside the call, the colour could be taken from the bytes of the
    // point. The helpers below that read several fields do the same.
    const QPointF pixel = f.PointL();
    c.SetPixel(pixel, f.ColorRef());
}

// EMR_MODIFYWORLDTRANSFORM: Xform, ModifyWorldTransformMode.
void PlayModifyWorldTransform(DeviceContext& dc, RecordCursor f) {
    const QTransform transform = f.XForm();
    dc.ModifyWorldTransform(transform, f.U32());
}

// EMR_ROUNDRECT: Box, Corner.
void PlayRoundRect(Canvas& c, RecordCursor f) {
    const QRectF box = f.RectL();
    c.RoundRect(box, f.SizeL());
}

using ArcShape = void (Canvas::*)(const QRectF&, QPointF, QPointF);

// EMR_ARC, EMR_ARCTO, EMR_CHORD and EMR_PIE, drawn by `shape`.
void PlayArc(Canvas& c, RecordCursor f, ArcShape shape) {
    const ArcFields arc = ReadArc(f);
    (c.*shape)(arc.box, arc.start, arc.end);
}

// EMR_ANGLEARC: Center, Radius, StartAngle, SweepAngle.
void PlayAngleArc(Canvas& c, RecordCursor f) {
    const QPointF center = f.PointL();
    // The radius is an unsigned integer in the record, while both angles are 32-bit floats.
    const double radius = f.U32();
    const double start = f.F32();
    const double sweep = f.F32();
    c.AngleArc(center, radius, start, sweep);
}

// EMR_FILLRGN: Bounds, RgnDataSize, ihBrush, RgnData.
void PlayFillRgn(Canvas& c, RecordCursor f) {
    f.Skip(kRectLBytes);
    const qint64 region_bytes = f.U32();
    // The brush is looked up by its index in the object table, and the selected brush stays as it
    // is. When the index names no brush, the region is not read and nothing is filled.
    if (const std::optional<Brush> brush = c.Objects().BrushAt(f.U32()))
        c.FillRects(RegionRects(f, region_bytes), brush);
}

// EMR_PAINTRGN: Bounds, RgnDataSize, RgnData.
void PlayPaintRgn(Canvas& c, RecordCursor f) {
    f.Skip(kRectLBytes);
    const qint64 region_bytes = f.U32();
    // This record names no brush, so std::nullopt stands where PlayFillRgn passes the one it
    // found.
    c.FillRects(RegionRects(f, region_bytes), std::nullopt);
}

// EMR_EXTSELECTCLIPRGN: RgnDataSize, RegionMode, RgnData.
void PlayExtSelectClipRgn(Canvas& c, RecordCursor f) {
    // Unlike the two region records above, this one has no Bounds to skip. The mode is passed on
    // even when the region is empty.
    const qint64 region_bytes = f.U32();
    const std::uint32_t mode = f.U32();
    c.SelectClipRegion(RegionRects(f, region_bytes), mode);
}

}  // namespace

// `f` stands behind the record's Type and Size, but its view covers the whole record, so offset
// fields can be followed from the record's start. It is passed by value, and the caller moves on
// by the record's size, so a case may leave fields unread.
void EmfPlayer::Play(std::uint32_t type, RecordCursor f) {
    Canvas& c = canvas_;
    // This is the canvas's own context, not a copy: what a record sets here is what later drawing
    // records find, so records must be played in file order.
    DeviceContext& dc = canvas_.Context();
    switch (type) {
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
            // The 32-bit and 16-bit forms differ only in point size, so they share a case and the
            // comparison picks the layout. EMR_POLYBEZIER16 gives true and 4-byte points.
            c.PolyBezier(Points(f, type == EMR_POLYBEZIER16));
            break;
        case EMR_POLYGON:
        case EMR_POLYGON16:
            c.Polygon(Points(f, type == EMR_POLYGON16));
            break;
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            c.Polyline(Points(f, type == EMR_POLYLINE16));
            break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16:
            c.PolyBezierTo(Points(f, type == EMR_POLYBEZIERTO16));
            break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
            c.PolylineTo(Points(f, type == EMR_POLYLINETO16));
            break;
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
            c.PolyPolyline(Figures(f, type == EMR_POLYPOLYLINE16));
            break;
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16:
            c.PolyPolygon(Figures(f, type == EMR_POLYPOLYGON16));
            break;
        case EMR_POLYDRAW:
        case EMR_POLYDRAW16:
            PlayPolyDraw(c, f, type == EMR_POLYDRAW16);
            break;
        case EMR_SETWINDOWEXTEX:
            dc.SetWindowExt(f.SizeL());
            break;
        case EMR_SETWINDOWORGEX:
            dc.SetWindowOrg(f.PointL());
            break;
        case EMR_SETVIEWPORTEXTEX:
            // Viewport and map mode records count here because PlayEnhancedMetafile builds its
            // canvas without a fixed viewport.
            dc.SetViewportExt(f.SizeL());
            break;
        case EMR_SETVIEWPORTORGEX:
            dc.SetViewportOrg(f.PointL());
            break;
        case EMR_SCALEVIEWPORTEXTEX:
            PlayScaleExt(dc, f, &DeviceContext::ScaleViewportExt);
            break;
        case EMR_SCALEWINDOWEXTEX:
            PlayScaleExt(dc, f, &DeviceContext::ScaleWindowExt);
            break;
        case EMR_SETPIXELV:
            PlaySetPixelV(c, f);
            break;
        case EMR_SETMAPMODE:
            dc.SetMapMode(f.I32());
            break;
        case EMR_SETBKMODE:
            dc.SetBkMode(f.U32());
            break;
        case EMR_SETPOLYFILLMODE:
            dc.SetPolyFillMode(f.U32());
            break;
        case EMR_SETTEXTALIGN:
            dc.SetTextAlign(f.U32());
            break;
        case EMR_SETTEXTCOLOR:
            dc.SetTextColor(f.ColorRef());
            break;
        case EMR_SETBKCOLOR:
            dc.SetBkColor(f.ColorRef());
            break;
        case EMR_SETARCDIRECTION:
            // Any value other than AD_CLOCKWISE selects counterclockwise.
            dc.SetArcDirection(f.U32());
            break;
        case EMR_MOVETOEX:
            c.MoveTo(f.PointL());
            break;
        case EMR_LINETO:
            c.LineTo(f.PointL());
            break;
        case EMR_EXCLUDECLIPRECT:
            c.ExcludeClipRect(f.RectL());
            break;
        case EMR_INTERSECTCLIPRECT:
            c.IntersectClipRect(f.RectL());
            break;
        case EMR_SAVEDC:
            c.SaveDC();
            break;
        case EMR_RESTOREDC:
            // Read as signed because negative values count back from the latest save: the bytes of
            // 0xFFFFFFFF become -1, the latest one.
            c.RestoreDC(f.I32());
            break;
        case EMR_SETWORLDTRANSFORM:
            dc.SetWorldTransform(f.XForm());
            break;
        case EMR_MODIFYWORLDTRANSFORM:
            PlayModifyWorldTransform(dc, f);
            break;
        case EMR_SELECTOBJECT:
            c.SelectObject(f.U32());
            break;
        case EMR_DELETEOBJECT:
            c.Objects().Delete(f.U32());
            break;
        case EMR_CREATEPEN:
            // The create records only store an object under the index they carry. Drawing uses it
            // once EMR_SELECTOBJECT names that index.
            CreatePen(f);
            break;
        case EMR_EXTCREATEPEN:
            ExtCreatePen(f);
            break;
        case EMR_CREATEBRUSHINDIRECT:
            CreateBrushIndirect(f);
            break;
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT:
            CreatePatternBrush(f);
            break;
        case EMR_EXTCREATEFONTINDIRECTW:
            ExtCreateFontIndirectW(f);
            break;
        case EMR_GRADIENTFILL:
            PlayGradientFill(c, f);
            break;
        case EMR_ALPHABLEND:
            PlayAlphaBlend(c, f);
            break;
        case EMR_ELLIPSE:
            c.Ellipse(f.RectL());
            break;
        case EMR_RECTANGLE:
            c.Rectangle(f.RectL());
            break;
        case EMR_ROUNDRECT:
            PlayRoundRect(c, f);
            break;
        case EMR_ARC:
            // The four arc records have the same fields, so only the canvas method passed along
            // tells them apart.
            PlayArc(c, f, &Canvas::Arc);
            break;
        case EMR_ARCTO:
            PlayArc(c, f, &Canvas::ArcTo);
            break;
        case EMR_CHORD:
            PlayArc(c, f, &Canvas::Chord);
            break;
        case EMR_PIE:
            PlayArc(c, f, &Canvas::Pie);
            break;
        case EMR_ANGLEARC:
            PlayAngleArc(c, f);
            break;
        case EMR_BEGINPATH:
            c.BeginPath();
            break;
        case EMR_ENDPATH:
            c.EndPath();
            break;
        case EMR_CLOSEFIGURE:
            c.CloseFigure();
            break;
        case EMR_FILLPATH:
            // The path drawing records carry nothing but Bounds, which is left unread.
            c.FillPath();
            break;
        case EMR_STROKEANDFILLPATH:
            c.StrokeAndFillPath();
            break;
        case EMR_STROKEPATH:
            c.StrokePath();
            break;
        case EMR_ABORTPATH:
            c.AbortPath();
            break;
        case EMR_SELECTCLIPPATH:
            c.SelectClipPath(f.U32());
            break;
        case EMR_FILLRGN:
            PlayFillRgn(c, f);
            break;
        case EMR_PAINTRGN:
            PlayPaintRgn(c, f);
            break;
        case EMR_EXTSELECTCLIPRGN:
            PlayExtSelectClipRgn(c, f);
            break;
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
            // Only EMR_STRETCHBLT has a source size at its end. For EMR_BITBLT the target's size
            // serves for both, so nothing is scaled between them in logical units.
            BitBlt(f, type == EMR_STRETCHBLT);
            break;
        case EMR_SETDIBITSTODEVICE:
        case EMR_STRETCHDIBITS:
            // Here it is the target size that only the stretching form carries. The other form
            // draws at the source's size.
            DibBitsBlt(f, type == EMR_STRETCHDIBITS);
            break;
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW:
            ExtTextOut(f, type == EMR_EXTTEXTOUTW);
            break;
        // An unknown type is harmless to the records after it, since PlayRecords steps by the
        // stated size. EMR_EOF ends that loop before reaching this switch.
        default:
            break;  // palettes, colour management, comments and the like show nothing
    }
}

}  // namespace heightconv::metafile
