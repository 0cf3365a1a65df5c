/*
 * Turns the bytes of a placeable Windows metafile into an image by replaying its drawing records.
 * PlayPlaceableMetafile checks both headers, sizes the image from the bounding box, sets a first
 * window on a Canvas and then walks the records. Each one is wrapped in a Params and handed to
 * WmfPlayer::Play, which puts the parameters into the order the canvas takes and makes the
 * matching call. The player's one field is the canvas, so whatever a record sets for later ones is
 * kept there and records must be played in file order.
 */
#include <cmath>
#include <vector>

#include "core/error.h"
#include "sources/bmp_reader.h"
#include "picture/metafile/metafile_canvas.h"
#include "sources/picture_bytes.h"

namespace heightconv::metafile {
namespace {

// The two headers together put the first record at byte 40.
constexpr qint64 kPlaceableBytes = 22;
constexpr qint64 kHeaderBytes = 18;
constexpr double kPixelsPerInch = 96;

constexpr std::uint16_t kDibRgbColors = 0;
// Either flag means that an EXTTEXTOUT record carries a rectangle before its string.
constexpr std::uint16_t kEtoOpaqueOrClipped = kEtoOpaque | kEtoClipped;

// Compared with the word at byte 4 of a record. Blt also uses the high byte as a parameter count,
// so the values matter beyond telling records apart.
enum Function : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
};

// A WMF record: its size in 16-bit words, its function, then 16-bit parameters.
class Params {
  public:
    // Parameter i is the word at byte 6 + 2 * i, so parameter 3 is at byte 12; Byte, Bytes and
    // Rest count bytes from the same start. The reader is held by reference and must outlive the
    // Params.
    explicit Params(const LittleEndian& record) : r_(record) {}
    std::int16_t operator[](qint64 i) const { return r_.I16(6 + 2 * i); }
    std::uint16_t U16(qint64 i) const { return r_.U16(6 + 2 * i); }
    std::uint32_t U32(qint64 i) const { return r_.U32(6 + 2 * i); }
    std::uint8_t Byte(qint64 at) const { return r_.U8(6 + at); }
    QByteArrayView Bytes(qint64 at, qint64 count) const { return r_.Slice(6 + at, count); }
    QByteArrayView Rest(qint64 at) const { return r_.Slice(6 + at, r_.size() - 6 - at); }
    qint64 Words() const { return (r_.size() - 6) / 2; }
    // A point stored y first, then x, as most records do.
    QPointF Point(qint64 i) const { return QPointF((*this)[i + 1], (*this)[i]); }
    // bottom, right, top, left from parameter i.
    QRectF Box(qint64 i) const {
        // Corners are taken as they stand, so a right edge less than the left one gives a negative
        // width.
        return QRectF(QPointF((*this)[i + 3], (*this)[i + 2]), QPointF((*this)[i + 1], (*this)[i]));
    }
    QColor Color(qint64 i) const { return ColorRef(U32(i)); }

  private:
    const LittleEndian& r_;
};

// Reads x before y, unlike Params::Point. The length is checked before reserving, so a count the
// record can't hold costs no memory: 3 points from parameter 1 need 7 parameters.
QPolygonF ReadPoints(const Params& p, qint64 at, qint64 count) {
    QPolygonF points;
    if (count < 0 || at + 2 * count > p.Words())
        throw ReadPastEnd{};
    points.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        points.append(QPointF(p[at + 2 * i], p[at + 2 * i + 1]));
    return points;
}

// A bitmap that fails to decode becomes a null image, so one bad bitmap doesn't end the whole
// picture. Callers decide what null means: Blt draws nothing, while a pattern brush is still
// stored.
QImage PackedDib(QByteArrayView dib) {
    try {
        return DecodePackedDib(dib);
    } catch (const Error&) {
        return {};
    }
}

class WmfPlayer {
  public:
    explicit WmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    void Play(std::uint16_t function, const Params& p);

  private:
    void CreateFont(const Params& p);
    void ExtTextOut(const Params& p);
    void Blt(const Params& p, std::uint16_t function);

    Canvas& canvas_;
};

// Parameters mostly lie in the reverse order of the GDI call's arguments, which is why the indices
// run backwards below. They are read before the canvas is called, so a record that proves too
// short throws without having drawn. Functions not listed are ignored.
void WmfPlayer::Play(std::uint16_t function, const Params& p) {
    Canvas& c = canvas_;
    switch (function) {
        case kSaveDc:
            c.SaveDC();
            break;
        case kRestoreDc:
            // Read as signed, since GDI counts negative values back from the latest saved state:
            // -1 is the last one.
            c.RestoreDC(p[0]);
            break;
        case kSetBkMode:
            c.SetBkMode(p.U16(0));
            break;
        case kSetMapMode:
            c.SetMapMode(p[0]);
            break;
        case kSetPolyFillMode:
            c.SetPolyFillMode(p.U16(0));
            break;
        case kSetTextAlign:
            c.SetTextAlign(p.U16(0));
            break;
        case kSetBkColor:
            c.SetBkColor(p.Color(0));
            break;
        case kSetTextColor:
            c.SetTextColor(p.Color(0));
            break;
        case kSetWindowOrg:
            c.SetWindowOrg(p.Point(0));
            break;
        case kSetWindowExt:
            c.SetWindowExt(QSizeF(p[1], p[0]));
            break;
        case kSetViewportOrg:
            c.SetViewportOrg(p.Point(0));
            break;
        case kSetViewportExt:
            c.SetViewportExt(QSizeF(p[1], p[0]));
            break;
        case kOffsetWindowOrg:
            c.OffsetWindowOrg(p.Point(0));
            break;
        case kOffsetViewportOrg:
            c.OffsetViewportOrg(p.Point(0));
            break;
        case kScaleWindowExt:
            c.ScaleWindowExt(p[3], p[2], p[1], p[0]);
            break;
        case kScaleViewportExt:
            c.ScaleViewportExt(p[3], p[2], p[1], p[0]);
            break;
        case kSelectObject:
            c.SelectObject(p.U16(0));
            break;
        case kDeleteObject:
            c.DeleteObject(p.U16(0));
            break;
        case kCreatePenIndirect: {
            // The width is stored as a point; its y, parameter 2, is not used, and the colour
            // follows at 3.
            const double width = p[1];
            c.StoreObjectInFreeSlot(Pen{p.U16(0), width, width == 0, p.Color(3), {}});
            break;
        }
        case kCreateBrushIndirect: {
            const unsigned style = p.U16(0);
            // Styles other than null and hatched are stored as solid in the record's colour.
            const unsigned kept = style == kBsNull || style == kBsHatched ? style : kBsSolid;
            c.StoreObjectInFreeSlot(Brush{kept, p.Color(1), p.U16(3), {}});
            break;
        }
        case kDibCreatePatternBrush: {
            // The bitmap starts at byte 4, after the style and colour usage words. With any usage
            // but RGB the pattern stays null and the brush has just its solid gray.
            const QImage pattern = p.U16(1) == kDibRgbColors ? PackedDib(p.Rest(4)) : QImage();
            c.StoreObjectInFreeSlot(Brush{kBsSolid, Qt::gray, 0, pattern});
            break;
        }
        case kCreatePatternBrush:
            // The pattern is not read, but a brush is stored all the same: later records name
            // objects by slot number, and leaving one out would shift the slots of those created
            // after it.
            c.StoreObjectInFreeSlot(Brush{kBsSolid, Qt::gray, 0, {}});
            break;
        case kCreatePalette:
        case kCreateRegion:
            // A placeholder, to take up the slot that the palette or region would have.
            c.StoreObjectInFreeSlot(OtherObject{});
            break;
        case kCreateFontIndirect:
            CreateFont(p);
            break;
        case kMoveTo:
            c.MoveTo(p.Point(0));
            break;
        case kLineTo:
            c.LineTo(p.Point(0));
            break;
        case kPolygon:
            c.Polygon(ReadPoints(p, 1, p.U16(0)));
            break;
        case kPolyline:
            c.Polyline(ReadPoints(p, 1, p.U16(0)));
            break;
        case kPolyPolygon: {
            const qint64 count = p.U16(0);
            std::vector<QPolygonF> polygons;
            // All the point counts come first, then all the points. With two polygons of 3 and 4
            // points, the first starts at parameter 3 and the second at 3 + 6 = 9.
            qint64 at = 1 + count;
            for (qint64 i = 0; i < count; ++i) {
                const qint64 points = p.U16(1 + i);
                polygons.push_back(ReadPoints(p, at, points));
                at += 2 * points;
            }
            c.PolyPolygon(polygons);
            break;
        }
        case kRectangle:
            c.Rectangle(p.Box(0));
            break;
        case kEllipse:
            c.Ellipse(p.Box(0));
            break;
        case kRoundRect:
            // The corner size comes ahead of the box, height first.
            c.RoundRect(p.Box(2), QSizeF(p[1], p[0]));
            break;
        case kArc:
            // The end point is stored first, then the start point, then the box.
            c.Arc(p.Box(4), p.Point(2), p.Point(0));
            break;
        case kPie:
            c.Pie(p.Box(4), p.Point(2), p.Point(0));
            break;
        case kChord:
            c.Chord(p.Box(4), p.Point(2), p.Point(0));
            break;
        case kSetPixel:
            c.SetPixel(p.Point(2), p.Color(0));
            break;
        case kIntersectClipRect:
            c.IntersectClipRect(p.Box(0));
            break;
        case kExcludeClipRect:
            c.ExcludeClipRect(p.Box(0));
            break;
        case kTextOut: {
            const qint64 count = p.U16(0);
            // The string is padded to a whole word and the position follows it. With 5 characters,
            // padded is 3 and the point is at parameter 4.
            const qint64 padded = (count + 1) / 2;
            const QString text = FromAnsi(p.Bytes(2, count));
            c.Text(p.Point(1 + padded), text, 0, std::nullopt, {});
            break;
        }
        case kExtTextOut:
            ExtTextOut(p);
            break;
        case kPatBlt:
            // Height, width, y and x follow the two-word raster operation.
            c.PatternBlt(QRectF(p[5], p[4], p[3], p[2]), p.U32(0));
            break;
        case kDibBitBlt:
        case kDibStretchBlt:
        case kStretchDib:
            Blt(p, function);
            break;
        default:
            break;
    }
}

// Parameters 1 and 3 are skipped. From byte 10 on the fields are single bytes, so they are
// addressed by byte and not by parameter.
void WmfPlayer::CreateFont(const Params& p) {
    Font font;
    font.height = p[0];
    font.escapement = p[2];
    font.weight = p[4];
    font.italic = p.Byte(10) != 0;
    font.underline = p.Byte(11) != 0;
    font.strike_out = p.Byte(12) != 0;
    font.pitch_and_family = p.Byte(17);
    // The name has at most 32 bytes and may fill them without a terminator, in which case all of
    // it is used.
    QByteArrayView face = p.Rest(18).first(std::min<qsizetype>(p.Rest(18).size(), 32));
    const qsizetype end = face.indexOf('\0');
    font.face = FromAnsi(end < 0 ? face : face.first(end));
    canvas_.StoreObjectInFreeSlot(font);
}

void WmfPlayer::ExtTextOut(const Params& p) {
    const QPointF reference = p.Point(0);
    const qint64 count = p.U16(2);
    const unsigned options = p.U16(3);
    qint64 at = 4;
    std::optional<QRectF> rect;
    if (options & kEtoOpaqueOrClipped) {
        // Unlike Box, this rectangle is stored forwards: left, top, right, bottom.
        rect = QRectF(QPointF(p[4], p[5]), QPointF(p[6], p[7]));
        at = 8;
    }
    const QString text = FromAnsi(p.Bytes(2 * at, count));
    at += (count + 1) / 2;
    std::vector<double> advances;
    // The advances are optional, and their presence shows just in the record's length. With a
    // rectangle and 5 characters, the string takes parameters 8 to 10, so advances are read if
    // there are at least 16 parameters. Otherwise the list stays empty.
    if (at + count <= p.Words()) {
        advances.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            advances.push_back(p[at + i]);
    }
    canvas_.Text(reference, text, options, rect, advances);
}

// DIBBITBLT, DIBSTRETCHBLT and STRETCHDIB: a raster operation, the source and target rectangles
// (each backwards) and a packed DIB. The first two may come without a bitmap, a spare parameter
// in its place, to paint with the brush.
void WmfPlayer::Blt(const Params& p, std::uint16_t function) {
    const std::uint32_t rop = p.U32(0);
    const bool stretch_dib = function == kStretchDib;
    // The function's high byte is the parameter count of the form without a bitmap: 0x0940 gives 9
    // and 0x0B41 gives 11. STRETCHDIB has no such form.
    const bool without_bitmap = !stretch_dib && p.Words() == function >> 8;
    // STRETCHDIB has a colour usage word after the raster operation, so its rectangles start one
    // parameter later.
    qint64 at = stretch_dib ? 3 : 2;
    QRectF source;
    if (function == kDibBitBlt) {
        // DIBBITBLT gives just a source position. Its size is the target's, which is known further
        // down.
        source.moveTo(p[at + 1], p[at]);
        at += 2;
    } else {
        source = QRectF(p[at + 3], p[at + 2], p[at + 1], p[at]);
        at += 4;
    }
    if (without_bitmap)
        ++at;
    const QRectF target(p[at + 3], p[at + 2], p[at + 1], p[at]);
    at += 4;
    if (function == kDibBitBlt)
        source.setSize(target.size());
    if (without_bitmap) {
        canvas_.PatternBlt(target, rop);
        return;
    }
    if (stretch_dib && p.U16(2) != kDibRgbColors)
        return;
    // By now at is just past the target: 8 for DIBBITBLT, 10 for DIBSTRETCHBLT and 11 for
    // STRETCHDIB, doubled here into bytes.
    const QByteArrayView dib = p.Rest(2 * at);
    const QImage image = PackedDib(dib);
    if (image.isNull())
        return;
    if (stretch_dib) {
        // StretchDIBits counts source rows from the bottom of a bottom-up DIB.
        const LittleEndian header(dib);
        // A 12-byte core header has no 32-bit height at byte 8, so its size is tested first. In an
        // image 100 rows high, a source at y 10 with height 20 moves to 100 - 10 - 20 = 70.
        if (header.U32(0) == 12 || header.I32(8) > 0) {
            source.moveTop(image.height() - source.y() - source.height());
        }
    }
    canvas_.DrawBitmap(image, source, target);
}

}  // namespace

QImage PlayPlaceableMetafile(QByteArrayView bytes) {
    const LittleEndian in(bytes);
    in.Need(0, kPlaceableBytes + kHeaderBytes);
    // Placeable header: key, handle, bounding box in logical units, units per inch.
    const QPointF top_left(in.I16(6), in.I16(8));
    const QPointF bottom_right(in.I16(10), in.I16(12));
    const unsigned units_per_inch = in.U16(14);
    const unsigned type = in.U16(kPlaceableBytes);
    const unsigned header_words = in.U16(kPlaceableBytes + 2);
    // The header size is counted in words, so 9 stands for the 18 bytes of kHeaderBytes. The check
    // for zero units also guards the divisions below.
    if (units_per_inch == 0 || (type != 1 && type != 2) || header_words != 9) {
        throw Error(kNotValid);
    }

    const QSizeF box(bottom_right.x() - top_left.x(), bottom_right.y() - top_left.y());
    // A box 2880 units wide at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels. The box
    // may run backwards, so the absolute size is used here while the window keeps the sign.
    QImage image = MakeCanvasImage(std::abs(box.width()) * kPixelsPerInch / units_per_inch,
                                   std::abs(box.height()) * kPixelsPerInch / units_per_inch);
    if (image.isNull())
        return image;

    {
        // The canvas lives in its own block so that it is gone before the image is returned.
        Canvas canvas(image, QTransform(), QSizeF(1, 1), true, in.U16(kPlaceableBytes + 10));
        // The bounding box is the window until the file sets its own.
        canvas.SetWindowOrg(top_left);
        canvas.SetWindowExt(box);
        WmfPlayer player(canvas);
        for (qint64 at = kPlaceableBytes + kHeaderBytes; at + 6 <= in.size();) {
            // The size counts words and includes the 6-byte record header. It is widened before
            // doubling, as a large 32-bit count would wrap. A size below 6 is refused, because
            // zero would leave the loop in place forever.
            const qint64 size = qint64{in.U32(at)} * 2;
            const std::uint16_t function = in.U16(at + 4);
            if (size < 6)
                throw Error(kNotValid);
            // Outside the try block on purpose of scope: a record that runs past the file ends
            // playing altogether, while one that is merely too short for its own fields is
            // skipped.
            in.Need(at, size);
            if (function == kEof)
                break;
            // Charged before playing, so records that Play ignores count as well.
            canvas.Charge(16);
            try {
                const LittleEndian record(in.Slice(at, size));
                player.Play(function, Params(record));
            } catch (const ReadPastEnd&) {
                // A record too short for what it says it holds is skipped.
            }
            at += size;
        }
    }
    return image;
}

}  // namespace heightconv::metafile
