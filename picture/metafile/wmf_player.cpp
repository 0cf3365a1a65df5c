// The WMF records, one case each and each case one call: most hand their parameters to the
// canvas as they are, the others are played by a function named for the record. The switch
// looks like the enhanced one, as dispatch tables do; the records' layouts differ.

#include <vector>

#include "picture/metafile/metafile_dib.h"
#include "picture/metafile/wmf_player.h"

namespace heightconv::metafile {
namespace {

constexpr qint64 kPointCountBytes = 2;

// `count` PointS objects, x first.
QPolygonF ReadPoints(RecordCursor& fields, qint64 count) {
    fields.Need(count * kPointSBytes);
    QPolygonF points;
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        points.append(fields.PointS());
    return points;
}

// META_POLYGON and META_POLYLINE: NumberOfPoints, then aPoints.
QPolygonF Points(RecordCursor fields) {
    const qint64 count = fields.U16();
    return ReadPoints(fields, count);
}

// META_POLYPOLYGON: NumberOfPolygons, aPointsPerPolygon, then all points.
std::vector<QPolygonF> Polygons(RecordCursor fields) {
    const qint64 count = fields.U16();
    RecordCursor counts = fields;
    fields.Skip(count * kPointCountBytes);
    std::vector<QPolygonF> polygons;
    for (qint64 i = 0; i < count; ++i)
        polygons.push_back(ReadPoints(fields, counts.U16()));
    return polygons;
}

// The box and the two points of META_ARC, META_PIE and META_CHORD, which keep them backwards:
// yEndArc, xEndArc, yStartArc, xStartArc, then the box.
struct ArcParams {
    QRectF box;
    QPointF start;
    QPointF end;
};

ArcParams ReadArc(RecordCursor& fields) {
    const QPointF end = ReadYX(fields);
    const QPointF start = ReadYX(fields);
    const QRectF box = ReadBottomRightTopLeft(fields);
    return {box, start, end};
}

// META_SCALEWINDOWEXT and META_SCALEVIEWPORTEXT: yDenom, yNum, xDenom, xNum.
struct ScaleParams {
    double xNum;
    double xDenom;
    double yNum;
    double yDenom;
};

ScaleParams ReadScale(RecordCursor& fields) {
    const double y_denom = fields.I16();
    const double y_num = fields.I16();
    const double x_denom = fields.I16();
    const double x_num = fields.I16();
    return {x_num, x_denom, y_num, y_denom};
}

// META_SETWINDOWEXT and META_SETVIEWPORTEXT: height, then width.
QSizeF ReadExtent(RecordCursor& fields) {
    const double height = fields.I16();
    const double width = fields.I16();
    return {width, height};
}

// The records whose parameters take more than one call to read and play.

using ScaleExtent = void (DeviceContext::*)(double, double, double, double);

// META_SCALEWINDOWEXT and META_SCALEVIEWPORTEXT, by `scale`.
void PlayScaleExt(DeviceContext& dc, RecordCursor f, ScaleExtent scale) {
    const ScaleParams s = ReadScale(f);
    (dc.*scale)(s.xNum, s.xDenom, s.yNum, s.yDenom);
}

// META_CREATEPENINDIRECT: a LogPen of PenStyle, Width (a PointS whose y is unused), ColorRef.
void PlayCreatePenIndirect(Canvas& c, RecordCursor f) {
    const unsigned style = f.U16();
    const double width = f.I16();
    f.Skip(2);
    const QColor color = f.ColorRef();
    c.StoreObjectInFreeSlot(Pen{style, width, width == 0, color, {}});
}

// META_CREATEBRUSHINDIRECT: a LogBrush of BrushStyle, ColorRef, BrushHatch.
void PlayCreateBrushIndirect(Canvas& c, RecordCursor f) {
    const unsigned style = f.U16();
    const QColor color = f.ColorRef();
    const unsigned hatch = f.U16();
    c.StoreObjectInFreeSlot(Brush{KeptBrushStyle(style), color, hatch, {}});
}

// META_DIBCREATEPATTERNBRUSH: Style, ColorUsage, then a packed DIB.
void PlayDibCreatePatternBrush(Canvas& c, RecordCursor f) {
    f.Skip(2);
    const unsigned usage = f.U16();
    const QImage pattern = usage == DIB_RGB_COLORS ? DecodePackedDibOrNull(f.Rest()) : QImage();
    c.StoreObjectInFreeSlot(PatternBrush(pattern));
}

// META_ROUNDRECT: Height and Width of the corner, then the box.
void PlayRoundRect(Canvas& c, RecordCursor f) {
    const QSizeF corner = ReadExtent(f);
    c.RoundRect(ReadBottomRightTopLeft(f), corner);
}

using ArcShape = void (Canvas::*)(const QRectF&, QPointF, QPointF);

// META_ARC, META_PIE and META_CHORD, drawn by `shape`.
void PlayArc(Canvas& c, RecordCursor f, ArcShape shape) {
    const ArcParams arc = ReadArc(f);
    (c.*shape)(arc.box, arc.start, arc.end);
}

// META_SETPIXEL: ColorRef, then the point y first.
void PlaySetPixel(Canvas& c, RecordCursor f) {
    const QColor color = f.ColorRef();
    c.SetPixel(ReadYX(f), color);
}

// META_PATBLT: RasterOperation, then the rectangle as height, width, y, x.
void PlayPatBlt(Canvas& c, RecordCursor f) {
    const std::uint32_t raster_op = f.U32();
    c.PatternBlt(ReadHeightWidthYX(f), raster_op);
}

}  // namespace

QPointF ReadYX(RecordCursor& fields) {
    const double y = fields.I16();
    const double x = fields.I16();
    return {x, y};
}

QRectF ReadBottomRightTopLeft(RecordCursor& fields) {
    const double bottom = fields.I16();
    const double right = fields.I16();
    const double top = fields.I16();
    const double left = fields.I16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF ReadHeightWidthYX(RecordCursor& fields) {
    const double height = fields.I16();
    const double width = fields.I16();
    const QPointF origin = ReadYX(fields);
    return QRectF(origin, QSizeF(width, height));
}

void WmfPlayer::Play(std::uint16_t function, RecordCursor f) {
    Canvas& c = canvas_;
    DeviceContext& dc = canvas_.Context();
    switch (function) {
        case META_SAVEDC:
            c.SaveDC();
            break;
        case META_RESTOREDC:
            c.RestoreDC(f.I16());
            break;
        case META_SETBKMODE:
            dc.SetBkMode(f.U16());
            break;
        case META_SETMAPMODE:
            dc.SetMapMode(f.I16());
            break;
        case META_SETPOLYFILLMODE:
            dc.SetPolyFillMode(f.U16());
            break;
        case META_SETTEXTALIGN:
            dc.SetTextAlign(f.U16());
            break;
        case META_SETBKCOLOR:
            dc.SetBkColor(f.ColorRef());
            break;
        case META_SETTEXTCOLOR:
            dc.SetTextColor(f.ColorRef());
            break;
        case META_SETWINDOWORG:
            dc.SetWindowOrg(ReadYX(f));
            break;
        case META_SETWINDOWEXT:
            dc.SetWindowExt(ReadExtent(f));
            break;
        case META_SETVIEWPORTORG:
            dc.SetViewportOrg(ReadYX(f));
            break;
        case META_SETVIEWPORTEXT:
            dc.SetViewportExt(ReadExtent(f));
            break;
        case META_OFFSETWINDOWORG:
            dc.OffsetWindowOrg(ReadYX(f));
            break;
        case META_OFFSETVIEWPORTORG:
            dc.OffsetViewportOrg(ReadYX(f));
            break;
        case META_SCALEWINDOWEXT:
            PlayScaleExt(dc, f, &DeviceContext::ScaleWindowExt);
            break;
        case META_SCALEVIEWPORTEXT:
            PlayScaleExt(dc, f, &DeviceContext::ScaleViewportExt);
            break;
        case META_SELECTOBJECT:
            c.SelectObject(f.U16());
            break;
        case META_DELETEOBJECT:
            c.Objects().Delete(f.U16());
            break;
        case META_CREATEPENINDIRECT:
            PlayCreatePenIndirect(c, f);
            break;
        case META_CREATEBRUSHINDIRECT:
            PlayCreateBrushIndirect(c, f);
            break;
        case META_DIBCREATEPATTERNBRUSH:
            PlayDibCreatePatternBrush(c, f);
            break;
        case META_CREATEPATTERNBRUSH:
            c.StoreObjectInFreeSlot(PatternBrush(QImage()));
            break;
        case META_CREATEPALETTE:
        case META_CREATEREGION:
            c.StoreObjectInFreeSlot(OtherObject{});
            break;
        case META_CREATEFONTINDIRECT:
            CreateFontIndirect(f);
            break;
        case META_MOVETO:
            c.MoveTo(ReadYX(f));
            break;
        case META_LINETO:
            c.LineTo(ReadYX(f));
            break;
        case META_POLYGON:
            c.Polygon(Points(f));
            break;
        case META_POLYLINE:
            c.Polyline(Points(f));
            break;
        case META_POLYPOLYGON:
            c.PolyPolygon(Polygons(f));
            break;
        case META_RECTANGLE:
            c.Rectangle(ReadBottomRightTopLeft(f));
            break;
        case META_ELLIPSE:
            c.Ellipse(ReadBottomRightTopLeft(f));
            break;
        case META_ROUNDRECT:
            PlayRoundRect(c, f);
            break;
        case META_ARC:
            PlayArc(c, f, &Canvas::Arc);
            break;
        case META_PIE:
            PlayArc(c, f, &Canvas::Pie);
            break;
        case META_CHORD:
            PlayArc(c, f, &Canvas::Chord);
            break;
        case META_SETPIXEL:
            PlaySetPixel(c, f);
            break;
        case META_INTERSECTCLIPRECT:
            c.IntersectClipRect(ReadBottomRightTopLeft(f));
            break;
        case META_EXCLUDECLIPRECT:
            c.ExcludeClipRect(ReadBottomRightTopLeft(f));
            break;
        case META_TEXTOUT:
            TextOut(f);
            break;
        case META_EXTTEXTOUT:
            ExtTextOut(f);
            break;
        case META_PATBLT:
            PlayPatBlt(c, f);
            break;
        case META_DIBBITBLT:
        case META_DIBSTRETCHBLT:
        case META_STRETCHDIB:
            Blt(f, function);
            break;
        default:
            break;
    }
}

}  // namespace heightconv::metafile
