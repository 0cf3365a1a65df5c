/*
 * Draws an enhanced metafile into a QImage. The entry point at the end checks the header, sizes
 * the image, builds the transform from reference device pixels to image pixels, and walks the
 * records in file order. A player reads each record's fields at fixed offsets and forwards them to
 * one Canvas, which carries the drawing state and the stored objects from record to record, so the
 * order of records matters. A record that throws ReadPastEnd is dropped and playback goes on,
 * while a malformed header or record size ends it with an Error.
 */
#include <cmath>
#include <vector>

#include "core/error.h"
#include "sources/bmp_reader.h"
#include "picture/metafile/metafile_canvas.h"
#include "picture/metafile/metafile_emf_blend.h"
#include "sources/picture_bytes.h"

namespace heightconv::metafile {
namespace {

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
// The shortest header accepted. Longer ones add fields that are not read here, and the first
// record is found through the header's own size field.
constexpr qint64 kHeaderBytes = 88;
constexpr double kHundredthsOfMmPerInch = 2540;
constexpr double kPixelsPerInch = 96;

constexpr std::uint32_t kDibRgbColors = 0;
constexpr std::uint32_t kEtoNoRect = 0x100;
constexpr std::uint32_t kEtoPdy = 0x2000;
constexpr std::uint32_t kPsGeometric = 0x10000;
constexpr std::uint32_t kPsStyleMask = 0xf;
constexpr qint64 kMaxStyleEntries = 16;

// The types Play acts on, plus kEof, which the record loop handles itself. A type without a name
// here reaches Play's default case and draws nothing.
enum Record : std::uint32_t {
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetPixelV = 15,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDc = 33,
    kRestoreDc = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kAngleArc = 41,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kLineTo = 54,
    kArcTo = 55,
    kPolyDraw = 56,
    kSetArcDirection = 57,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kFillRgn = 71,
    kPaintRgn = 74,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kSetDiBitsToDevice = 80,
    kStretchDiBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kPolyDraw16 = 92,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
    kAlphaBlend = 114,
    kGradientFill = 118,
};

QPointF PointL(const LittleEndian& r, qint64 at) {
    return QPointF(r.I32(at), r.I32(at + 4));
}

// The four values are left, top, right and bottom. Edges are not normalised, so reversed ones give
// a negative width or height; the header code relies on that to recognise empty bounds such as 0,
// 0, -1, -1.
QRectF RectL(const LittleEndian& r, qint64 at) {
    return QRectF(PointL(r, at), PointL(r, at + 8));
}

// `small` selects 16-bit coordinates, 4 bytes a point, instead of 32-bit ones at 8 bytes.
QPolygonF ReadPoints(const LittleEndian& r, qint64 at, qint64 count, bool small) {
    const qint64 size = small ? 4 : 8;
    // Checked before reserving memory, so a count larger than the record can hold never reaches
    // the allocation. A 32-bit count times 8 fits easily in qint64.
    r.Need(at, count * size);
    QPolygonF points;
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 p = at + i * size;
        points.append(small ? QPointF(r.I16(p), r.I16(p + 2)) : PointL(r, p));
    }
    return points;
}

// EMR_POLY*: bounds, a count, then the points.
QPolygonF Points(const LittleEndian& r, bool small) {
    return ReadPoints(r, 28, r.U32(24), small);
}

// EMR_POLYPOLY*: bounds, the number of figures, the number of points, each figure's count, then
// all points.
std::vector<QPolygonF> Figures(const LittleEndian& r, bool small) {
    const qint64 figures = r.U32(24);
    const qint64 total = r.U32(28);
    r.Need(32, figures * 4);
    qint64 sum = 0;
    for (qint64 i = 0; i < figures; ++i)
        sum += r.U32(32 + 4 * i);
    // The counts must add up to the stated total, or the slices below would not match the points
    // read. Throwing ReadPastEnd makes the record loop skip this record alone.
    if (sum != total)
        throw ReadPastEnd{};
    const QPolygonF all = ReadPoints(r, 32 + 4 * figures, total, small);
    std::vector<QPolygonF> result;
    result.reserve(figures);
    qint64 from = 0;
    for (qint64 i = 0; i < figures; ++i) {
        const qint64 count = r.U32(32 + 4 * i);
        // Figures lie back to back: counts of 3 and 4 take points 0 to 2 and then 3 to 6.
        result.push_back(all.mid(from, count));
        from += count;
    }
    return result;
}

// The file's order M11, M12, M21, M22, Dx, Dy is also the argument order of QTransform's six-value
// constructor, so nothing needs transposing.
QTransform Xform(const LittleEndian& r, qint64 at) {
    return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                      r.F32(at + 20));
}

// The rectangles of a RGNDATA block.
std::vector<QRectF> RegionRects(const LittleEndian& r, qint64 at, qint64 bytes) {
    std::vector<QRectF> rects;
    if (bytes == 0)
        return rects;
    // Offsets below count from the start of the block, and the narrower reader keeps them from
    // reaching into the rest of the record.
    const LittleEndian data(r.Slice(at, bytes));
    // The block starts with its header's size, which is where the rectangles begin; their number
    // is at offset 8 and each takes 16 bytes.
    const qint64 header = data.U32(0);
    const qint64 count = data.U32(8);
    data.Need(header, count * 16);
    rects.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        rects.push_back(RectL(data, header + 16 * i));
    return rects;
}

// A bitmap a record carries, or a null image when it has none that we can read.
QImage RecordDib(const LittleEndian& r, std::uint32_t usage, qint64 bmi_at, qint64 bmi_bytes,
                 qint64 bits_at, qint64 bits_bytes) {
    // A usage other than kDibRgbColors means the colour table does not hold plain RGB colours, so
    // the bitmap is not decoded.
    if (bmi_bytes == 0 || usage != kDibRgbColors)
        return {};
    // Both slices are taken before the try block, so a failure here leaves the function instead of
    // turning into a null image.
    const QByteArrayView info = r.Slice(bmi_at, bmi_bytes);
    const QByteArrayView bits = r.Slice(bits_at, bits_bytes);
    try {
        return DecodeDib(info, bits);
    } catch (const Error&) {
        return {};
    }
}

// StretchDIBits and SetDIBitsToDevice count source rows from the bottom of a bottom-up DIB.
QRectF DibSourceRect(const LittleEndian& r, qint64 bmi_at, const QImage& dib, double x, double y,
                     double width, double height) {
    // A header size of 12 marks the core header, which has no signed 32-bit height at offset 8;
    // testing it first keeps that field from being misread. In a bottom-up DIB of 50 rows, y 0
    // with height 20 starts at row 30 of the decoded image.
    const bool bottom_up = r.U32(bmi_at) == 12 || r.I32(bmi_at + 8) > 0;
    return QRectF(x, bottom_up ? dib.height() - y - height : y, width, height);
}

// Translates one record at a time into canvas calls. It holds nothing but the canvas reference, so
// the canvas must outlive it, and whatever one record leaves for the next lives in the canvas.
class EmfPlayer {
  public:
    explicit EmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    void Play(std::uint32_t type, const LittleEndian& r);

  private:
    void CreatePen(const LittleEndian& r);
    void CreateFont(const LittleEndian& r);
    void Text(const LittleEndian& r, bool wide);
    void Blt(const LittleEndian& r, bool stretch);
    void DibBlt(const LittleEndian& r, bool stretch);

    Canvas& canvas_;
};

// `r` covers exactly one record, including its 8 bytes of type and size. Fields therefore start at
// offset 8, or at 24 in records that put a bounds rectangle first; those bounds are not used for
// drawing.
void EmfPlayer::Play(std::uint32_t type, const LittleEndian& r) {
    Canvas& c = canvas_;
    switch (type) {
        case kPolyBezier:
        case kPolyBezier16:
            // The 16-bit variants differ only in how points are stored, so each pair shares a case
            // and the type picks the point size.
            c.PolyBezier(Points(r, type == kPolyBezier16));
            break;
        case kPolygon:
        case kPolygon16:
            c.Polygon(Points(r, type == kPolygon16));
            break;
        case kPolyline:
        case kPolyline16:
            c.Polyline(Points(r, type == kPolyline16));
            break;
        case kPolyBezierTo:
        case kPolyBezierTo16:
            c.PolyBezierTo(Points(r, type == kPolyBezierTo16));
            break;
        case kPolylineTo:
        case kPolylineTo16:
            c.PolylineTo(Points(r, type == kPolylineTo16));
            break;
        case kPolyPolyline:
        case kPolyPolyline16:
            c.PolyPolyline(Figures(r, type == kPolyPolyline16));
            break;
        case kPolyPolygon:
        case kPolyPolygon16:
            c.PolyPolygon(Figures(r, type == kPolyPolygon16));
            break;
        case kPolyDraw:
        case kPolyDraw16: {
            const qint64 count = r.U32(24);
            const bool small = type == kPolyDraw16;
            const QPolygonF points = ReadPoints(r, 28, count, small);
            // One type byte per point follows the points: three 16-bit points occupy offsets 28 to
            // 39, and their types 40 to 42.
            c.PolyDraw(points, r.Slice(28 + count * (small ? 4 : 8), count));
            break;
        }
        case kSetWindowExtEx:
            c.SetWindowExt(QSizeF(r.I32(8), r.I32(12)));
            break;
        case kSetWindowOrgEx:
            c.SetWindowOrg(PointL(r, 8));
            break;
        case kSetViewportExtEx:
            c.SetViewportExt(QSizeF(r.I32(8), r.I32(12)));
            break;
        case kSetViewportOrgEx:
            c.SetViewportOrg(PointL(r, 8));
            break;
        case kScaleViewportExtEx:
            // The fields are the x numerator and denominator, then the y numerator and
            // denominator.
            c.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case kScaleWindowExtEx:
            c.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case kSetPixelV:
            c.SetPixel(PointL(r, 8), ColorRef(r.U32(16)));
            break;
        case kSetMapMode:
            c.SetMapMode(r.I32(8));
            break;
        case kSetBkMode:
            c.SetBkMode(r.U32(8));
            break;
        case kSetPolyFillMode:
            c.SetPolyFillMode(r.U32(8));
            break;
        case kSetTextAlign:
            c.SetTextAlign(r.U32(8));
            break;
        case kSetTextColor:
            c.SetTextColor(ColorRef(r.U32(8)));
            break;
        case kSetBkColor:
            c.SetBkColor(ColorRef(r.U32(8)));
            break;
        case kSetArcDirection:
            c.SetArcDirection(r.U32(8));
            break;
        case kMoveToEx:
            c.MoveTo(PointL(r, 8));
            break;
        case kLineTo:
            c.LineTo(PointL(r, 8));
            break;
        case kExcludeClipRect:
            c.ExcludeClipRect(RectL(r, 8));
            break;
        case kIntersectClipRect:
            c.IntersectClipRect(RectL(r, 8));
            break;
        case kSaveDc:
            c.SaveDC();
            break;
        case kRestoreDc:
            c.RestoreDC(r.I32(8));
            break;
        case kSetWorldTransform:
            c.SetWorldTransform(Xform(r, 8));
            break;
        case kModifyWorldTransform:
            // The transform's six floats fill offsets 8 to 31, which puts the mode at 32.
            c.ModifyWorldTransform(Xform(r, 8), r.U32(32));
            break;
        case kSelectObject:
            c.SelectObject(r.U32(8));
            break;
        case kDeleteObject:
            c.DeleteObject(r.U32(8));
            break;
        case kCreatePen:
        case kExtCreatePen:
            CreatePen(r);
            break;
        case kGradientFill:
            PlayGradientFill(c, r);
            break;
        case kAlphaBlend:
            PlayAlphaBlend(c, r);
            break;
        case kCreateBrushIndirect: {
            const std::uint32_t style = r.U32(12);
            // Pattern styles without their bitmap paint in the brush colour.
            const unsigned kept = style == kBsNull || style == kBsHatched ? style : kBsSolid;
            c.StoreObject(r.U32(8), Brush{kept, ColorRef(r.U32(16)), r.U32(20), {}});
            break;
        }
        case kCreateMonoBrush:
        case kCreateDibPatternBrushPt: {
            const QImage pattern =
                RecordDib(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), r.U32(28));
            // The brush is stored even when the bitmap could not be decoded, so that a later
            // record selecting this index finds a brush. Its own colour is gray.
            c.StoreObject(r.U32(8), Brush{kBsSolid, Qt::gray, 0, pattern});
            break;
        }
        case kExtCreateFontIndirectW:
            CreateFont(r);
            break;
        case kEllipse:
            c.Ellipse(RectL(r, 8));
            break;
        case kRectangle:
            c.Rectangle(RectL(r, 8));
            break;
        case kRoundRect:
            c.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
            break;
        case kArc:
            // The four arc-like shapes share a layout: the ellipse's box, then a start and an end
            // point.
            c.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32));
            break;
        case kArcTo:
            c.ArcTo(RectL(r, 8), PointL(r, 24), PointL(r, 32));
            break;
        case kChord:
            c.Chord(RectL(r, 8), PointL(r, 24), PointL(r, 32));
            break;
        case kPie:
            c.Pie(RectL(r, 8), PointL(r, 24), PointL(r, 32));
            break;
        case kAngleArc:
            // Centre, unsigned radius, start angle and sweep angle; the angles are floats.
            c.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
            break;
        case kBeginPath:
            c.BeginPath();
            break;
        case kEndPath:
            c.EndPath();
            break;
        case kCloseFigure:
            c.CloseFigure();
            break;
        case kFillPath:
            c.FillPath();
            break;
        case kStrokeAndFillPath:
            c.StrokeAndFillPath();
            break;
        case kStrokePath:
            c.StrokePath();
            break;
        case kAbortPath:
            c.AbortPath();
            break;
        case kSelectClipPath:
            c.SelectClipPath(r.U32(8));
            break;
        case kFillRgn:
            // An index without a brush skips the fill. Passing the empty optional on would make
            // the same call as kPaintRgn, which names no brush of its own, and would paint anyway.
            if (const std::optional<Brush> brush = c.BrushAt(r.U32(28))) {
                c.FillRects(RegionRects(r, 32, r.U32(24)), brush);
            }
            break;
        case kPaintRgn:
            c.FillRects(RegionRects(r, 28, r.U32(24)), std::nullopt);
            break;
        case kExtSelectClipRgn:
            // A record with no region data yields an empty list, which is still passed on together
            // with its mode.
            c.SelectClipRegion(RegionRects(r, 16, r.U32(8)), r.U32(12));
            break;
        case kBitBlt:
        case kStretchBlt:
            Blt(r, type == kStretchBlt);
            break;
        case kSetDiBitsToDevice:
        case kStretchDiBits:
            DibBlt(r, type == kStretchDiBits);
            break;
        case kExtTextOutA:
        case kExtTextOutW:
            Text(r, type == kExtTextOutW);
            break;
        default:
            break;  // palettes, colour management, comments and the like show nothing
    }
}

// Handles both pen records, telling them apart by the type word at the record's start. Either way
// a pen ends up stored under the record's index, provided the fixed fields can be read.
void EmfPlayer::CreatePen(const LittleEndian& r) {
    const std::uint32_t index = r.U32(8);
    if (r.U32(0) == kCreatePen) {
        // The plain pen's width is a point of which only x counts; the y at offset 20 is ignored.
        // Width 0 sets the flag because GDI draws such a pen one pixel wide at any scale.
        const std::int32_t width = r.I32(16);
        canvas_.StoreObject(index,
                            Pen{r.U32(12), double(width), width == 0, ColorRef(r.U32(24)), {}});
        return;
    }
    // LOGPENEX from offset 28: style, width, brush style, colour, hatch, then the user style.
    std::uint32_t style = r.U32(28);
    const std::uint32_t width = r.U32(32);
    // A pen whose brush is null leaves no mark, so its style is replaced whole. This also keeps
    // the dash entries below from being read.
    if (r.U32(36) == kBsNull)
        style = kPsNull;
    // The low 16 bits keep line style, end cap and join. For example, 0x10201 is stored as 0x201,
    // and its geometric bit survives only in the flag, which stays false when the width is not 0.
    Pen pen{style & 0xffff,
            double(width),
            !(style & kPsGeometric) || width == 0,
            ColorRef(r.U32(40)),
            {}};
    if ((style & kPsStyleMask) == kPsUserStyle) {
        // Has only asks, where Need would throw, so an entry list that runs past the record leaves
        // the dashes empty and the pen is still stored.
        const qint64 entries = r.U32(48);
        // Windows refuses longer styles; such a pen draws solid here.
        if (entries <= kMaxStyleEntries && r.Has(52, entries * 4)) {
            for (qint64 i = 0; i < entries; ++i)
                pen.dashes.push_back(r.U32(52 + 4 * i));
        }
    }
    canvas_.StoreObject(index, std::move(pen));
}

void EmfPlayer::CreateFont(const LittleEndian& r) {
    // LOGFONTW from offset 12; older writers may cut the face name short.
    Font font;
    font.height = r.I32(12);
    font.escapement = r.I32(20);
    font.weight = r.I32(28);
    font.italic = r.U8(32) != 0;
    font.underline = r.U8(33) != 0;
    font.strike_out = r.U8(34) != 0;
    font.pitch_and_family = r.U8(39);
    // The face name has room for 32 UTF-16 units, 64 bytes. Reading stops at a zero unit, after
    // the 32nd, or where the record ends, whichever comes first.
    for (qint64 at = 40; at + 2 <= std::min<qint64>(r.size(), 40 + 64); at += 2) {
        const char16_t unit = r.U16(at);
        if (unit == 0)
            break;
        font.face.append(QChar(unit));
    }
    canvas_.StoreObject(r.U32(8), font);
}

// Reads the string and its optional spacing. Both are found through offsets counted from the start
// of the record, not at fixed places.
void EmfPlayer::Text(const LittleEndian& r, bool wide) {
    const QPointF reference = PointL(r, 36);
    const qint64 count = r.U32(44);
    const qint64 string_at = r.U32(48);
    const std::uint32_t options = r.U32(52);
    const bool has_rect = !(options & kEtoNoRect);
    std::optional<QRectF> rect;
    if (has_rect)
        rect = RectL(r, 56);
    // Without a rectangle the spacing offset moves up into its place, from 72 to 56, so the option
    // bit has to be looked at first.
    const qint64 dx_at = r.U32(has_rect ? 72 : 56);

    QString text;
    if (wide) {
        // The whole string is checked before memory is reserved for it, since `count` comes
        // straight from the file. Here it counts 16-bit units; in the ANSI branch it counts bytes.
        r.Need(string_at, count * 2);
        text.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            text.append(QChar(char16_t{r.U16(string_at + 2 * i)}));
    } else {
        text = FromAnsi(r.Slice(string_at, count));
    }
    std::vector<double> advances;
    // With kEtoPdy each character has a dx and a dy. Stepping by 8 picks the dx values at 0, 8, 16
    // and so on, and the dy values are not used.
    const qint64 step = options & kEtoPdy ? 8 : 4;
    // Spacing is optional: with a zero offset or an array that does not fit, the text is still
    // drawn and `advances` stays empty.
    if (dx_at != 0 && r.Has(dx_at, count * step)) {
        advances.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            advances.push_back(r.I32(dx_at + i * step));
    }
    canvas_.Text(reference, text, options, rect, advances);
}

void EmfPlayer::Blt(const LittleEndian& r, bool stretch) {
    // Position and size, not two corners as RectL would read them.
    const QRectF target(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const std::uint32_t rop = r.U32(40);
    const QImage source = RecordDib(r, r.U32(80), r.U32(84), r.U32(88), r.U32(92), r.U32(96));
    // The test is on the bitmap header's size, not on `source` being null. A record without a
    // bitmap is a pattern fill, but one whose bitmap could not be decoded must not be taken for
    // one and fill the target.
    if (r.U32(88) == 0) {
        canvas_.PatternBlt(target, rop);
        return;
    }
    // kBitBlt has no source size because it copies without scaling, so the target's size serves.
    // Offsets 100 and 104 hold that size only in kStretchBlt, and reading them in a shorter record
    // would get it skipped.
    const QSizeF source_size = stretch ? QSizeF(r.I32(100), r.I32(104)) : target.size();
    canvas_.DrawBitmap(source, QRectF(QPointF(r.I32(44), r.I32(48)), source_size), target);
}

void EmfPlayer::DibBlt(const LittleEndian& r, bool stretch) {
    const qint64 bmi_at = r.U32(48);
    const QImage source = RecordDib(r, r.U32(64), bmi_at, r.U32(52), r.U32(56), r.U32(60));
    // Must come before DibSourceRect, which reads the bitmap header in the record and needs the
    // decoded image's height.
    if (source.isNull())
        return;
    const double width = r.I32(40);
    const double height = r.I32(44);
    const QRectF source_rect =
        DibSourceRect(r, bmi_at, source, r.I32(32), r.I32(36), width, height);
    // kSetDiBitsToDevice copies pixel for pixel, so its target takes the source's size. Only
    // kStretchDiBits keeps a target size at 72 and 76.
    const QSizeF target_size = stretch ? QSizeF(r.I32(72), r.I32(76)) : QSizeF(width, height);
    canvas_.DrawBitmap(source, source_rect, QRectF(PointL(r, 24), target_size));
}

}  // namespace

// Throws Error when the header or a record's size is malformed. The result is null when the header
// describes no usable area or MakeCanvasImage returns a null image.
QImage PlayEnhancedMetafile(QByteArrayView bytes) {
    const LittleEndian in(bytes);
    in.Need(0, kHeaderBytes);
    const qint64 header_bytes = in.U32(4);
    const qint64 total = in.U32(48);
    // The signature is tested together with the sizes the record loop depends on: records start at
    // `header_bytes`, which must be a multiple of 4 and lie within `total`.
    if (in.U32(40) != kSignature || header_bytes < kHeaderBytes || header_bytes % 4 != 0 ||
        total < header_bytes) {
        throw Error(kNotValid);
    }
    // The file must hold all the bytes its header claims. Extra bytes after `total` are ignored,
    // since the loop stops there.
    in.Need(0, total);

    // The frame is in hundredths of a millimetre, the bounds in reference device pixels.
    const QRectF frame = RectL(in, 24);
    const QRectF bounds = RectL(in, 8);
    const QSizeF device(in.I32(72), in.I32(76));
    const QSizeF millimetres(in.I32(80), in.I32(84));
    const bool known_device = device.width() > 0 && device.height() > 0 &&
                              millimetres.width() > 0 && millimetres.height() > 0;
    // Reference device pixels per millimetre. When the header gives no usable device size, 96
    // pixels per inch is assumed, about 3.78 per millimetre.
    const QSizeF device_per_mm =
        known_device
            ? QSizeF(device.width() / millimetres.width(), device.height() / millimetres.height())
            : QSizeF(kPixelsPerInch / 25.4, kPixelsPerInch / 25.4);

    QImage image;
    QTransform device_to_image;
    if (frame.width() > 0 && frame.height() > 0) {
        // The image's size comes from the frame at 96 pixels per inch: a frame 2540 units wide is
        // one inch and gives 96 pixels.
        image = MakeCanvasImage(frame.width() * kPixelsPerInch / kHundredthsOfMmPerInch,
                                frame.height() * kPixelsPerInch / kHundredthsOfMmPerInch);
        if (image.isNull())
            return image;
        // Device pixels per frame unit. A device of 1920 pixels over 480 mm has 4 per millimetre,
        // so dx is 0.04 and a frame of 2540 units spans 101.6 device pixels.
        const double dx = device_per_mm.width() / 100;
        const double dy = device_per_mm.height() / 100;
        // QTransform products apply the left factor first: the frame's corner moves to the origin,
        // then the frame is stretched over the image. Dividing by the image's actual size makes
        // the frame fill it exactly, whatever rounding the size went through.
        device_to_image = QTransform::fromTranslate(-frame.left() * dx, -frame.top() * dy) *
                          QTransform::fromScale(image.width() / (frame.width() * dx),
                                                image.height() / (frame.height() * dy));
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        // Bounds are inclusive at both ends.
        image = MakeCanvasImage(bounds.width() + 1, bounds.height() + 1);
        if (image.isNull())
            return image;
        device_to_image = QTransform::fromTranslate(-bounds.left(), -bounds.top());
    } else {
        // Neither rectangle has an area, so the image returned is still null.
        return image;
    }

    {
        // The enclosing block destroys the player and then the canvas before the image is
        // returned. The last argument is the header's number of object handles.
        Canvas canvas(image, device_to_image, device_per_mm, false, in.U16(56));
        EmfPlayer player(canvas);
        // A file without an end record is accepted: the loop also stops when fewer than 8 bytes,
        // too few for a type and size, remain.
        for (qint64 at = header_bytes; at + 8 <= total;) {
            const std::uint32_t type = in.U32(at);
            const qint64 size = in.U32(at + 4);
            // A size of at least 8 guarantees that the loop advances; a size of 0 would repeat the
            // same record for ever. The last test keeps the slice below inside `total`.
            if (size < 8 || size % 4 != 0 || size > total - at)
                throw Error(kNotValid);
            // Anything after the end record is ignored, even when `total` reaches further.
            if (type == kEof)
                break;
            // Charged before playing, so a record that draws nothing or gets skipped still counts
            // as work.
            canvas.Charge(16);
            try {
                // The record gets a reader of its own, so a wrong offset or count inside it cannot
                // read its neighbours. Only ReadPastEnd is caught here; other exceptions end the
                // whole playback.
                player.Play(type, LittleEndian(in.Slice(at, size)));
            } catch (const ReadPastEnd&) {
                // A record too short for what it says it holds is skipped.
            }
            at += size;
        }
    }
    return image;
}

}  // namespace heightconv::metafile
