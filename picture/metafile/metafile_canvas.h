#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The drawing state both metafile formats act on, modelled on a Windows device context, and the
// two record players that drive it.
namespace heightconv::metafile {

inline constexpr char kNotValid[] = "Metafile is not valid";
inline constexpr char kTooLarge[] = "Metafile is too large";
inline constexpr char kTooComplex[] = "Metafile is too complex";

// Drawing work one metafile may cost, counted roughly in pixels touched. It keeps a hostile file
// that repeats large fills or huge texts from holding the program for long.
inline constexpr std::int64_t kMaxWork = std::int64_t{1} << 30;

// Objects are addressed by a 32-bit index; the table never grows beyond this.
inline constexpr std::uint32_t kMaxObjects = 65536;

// SaveDC nests at most this deep; deeper saves are ignored.
inline constexpr int kMaxSavedStates = 1024;

// The picture a metafile of this natural size (in pixels) is drawn into, or a null image for a
// metafile of no size. Throws kTooLarge past the caps.
QImage MakeCanvasImage(double width, double height);

QImage PlayEnhancedMetafile(QByteArrayView bytes);
QImage PlayPlaceableMetafile(QByteArrayView bytes);

struct Pen {
    unsigned style = 0;  // PS_* with end cap and join bits
    double width = 0;    // logical units; 0 is one pixel
    bool cosmetic = true;
    QColor color = Qt::black;
    // PS_USERSTYLE: lengths of dash, gap, dash, ... in logical units (pixels for a cosmetic pen).
    std::vector<double> dashes;
};

struct Brush {
    unsigned style = 0;  // BS_SOLID, BS_NULL, BS_HATCHED; patterns are kept as an image
    QColor color = Qt::white;
    unsigned hatch = 0;
    QImage pattern;
};

struct Font {
    double height = 0;   // LOGFONT height: negative for the character height, 0 for a default
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    unsigned pitch_and_family = 0;  // FF_ROMAN, FF_MODERN, ... in the high nibble
    QString face;
};

// Palettes and regions take a slot in the object table but draw nothing here.
struct OtherObject {};

using GdiObject = std::variant<std::monostate, Pen, Brush, Font, OtherObject>;

enum : int { kMmText = 1, kMmIsotropic = 7, kMmAnisotropic = 8 };

// Windows constants the records use.
enum : unsigned {
    kPsNull = 5,
    kPsUserStyle = 7,
    kBsSolid = 0,
    kBsNull = 1,
    kBsHatched = 2,
    kTransparent = 1,
    kOpaque = 2,
    kAlternate = 1,
    kWinding = 2,
    kTaUpdateCp = 1,
    kEtoOpaque = 2,
    kEtoClipped = 4,
    kRgnAnd = 1,
    kRgnOr = 2,
    kRgnXor = 3,
    kRgnDiff = 4,
    kRgnCopy = 5,
};

// A corner of a shaded rectangle or triangle, in logical units.
struct GradientVertex {
    QPointF point;
    QColor color;
};

// The state records change and the shapes they draw. Coordinates are logical unless a name says
// otherwise; the canvas maps them through the world transform, the window and viewport and
// finally `device_to_image` onto the picture.
class Canvas {
  public:
    // `device_per_mm` is the reference device's resolution for the metric map modes. With
    // `fixed_viewport` (placeable WMF) the window always maps onto the whole picture and the
    // file's viewport and map mode records are ignored.
    Canvas(QImage& image, const QTransform& device_to_image, QSizeF device_per_mm,
           bool fixed_viewport, std::uint32_t object_slots);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Counts work against kMaxWork; throws Error(kTooComplex) when it runs out.
    void Charge(std::int64_t units);

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF origin);
    void SetWindowExt(QSizeF extent);
    void SetViewportOrg(QPointF origin);
    void SetViewportExt(QSizeF extent);
    void OffsetWindowOrg(QPointF offset);
    void OffsetViewportOrg(QPointF offset);
    void ScaleWindowExt(double x_num, double x_denom, double y_num, double y_denom);
    void ScaleViewportExt(double x_num, double x_denom, double y_num, double y_denom);
    void SetWorldTransform(const QTransform& transform);
    void ModifyWorldTransform(const QTransform& transform, unsigned mode);

    // Attributes.
    void SetBkMode(unsigned mode);
    void SetBkColor(QColor color) { dc_.bk_color = color; }
    void SetTextColor(QColor color) { dc_.text_color = color; }
    void SetPolyFillMode(unsigned mode);
    void SetTextAlign(unsigned align) { dc_.text_align = align; }
    void SetArcDirection(unsigned direction) { dc_.clockwise = direction == 2; }
    void SaveDC();
    void RestoreDC(int which);

    // Objects. EMF names the slot; WMF takes the lowest free one. Stock objects are EMF indices
    // with the top bit set.
    void StoreObject(std::uint32_t index, GdiObject object);
    void StoreObjectInFreeSlot(GdiObject object);
    void SelectObject(std::uint32_t index);
    void DeleteObject(std::uint32_t index);
    // The brush stored at `index`, if that is one.
    std::optional<Brush> BrushAt(std::uint32_t index) const;

    // Shapes.
    void MoveTo(QPointF point);
    void LineTo(QPointF point);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(std::span<const QPolygonF> polygons);
    void PolyPolyline(std::span<const QPolygonF> lines);
    void PolyBezier(const QPolygonF& points);
    void PolyBezierTo(const QPolygonF& points);
    void PolyDraw(const QPolygonF& points, QByteArrayView types);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    void Arc(const QRectF& box, QPointF start, QPointF end);
    void ArcTo(const QRectF& box, QPointF start, QPointF end);
    void Chord(const QRectF& box, QPointF start, QPointF end);
    void Pie(const QRectF& box, QPointF start, QPointF end);
    void AngleArc(QPointF center, double radius, double start_degrees, double sweep_degrees);
    void SetPixel(QPointF point, QColor color);
    // Rectangles in logical units, filled with `brush` (the selected one when empty).
    void FillRects(std::span<const QRectF> rects, const std::optional<Brush>& brush);

    // Text at `reference` (or the current position), with the selected font and alignment.
    // `advances` are the logical distances between character origins when the record has them.
    void Text(QPointF reference, const QString& text, unsigned options,
              const std::optional<QRectF>& rect, std::span<const double> advances);

    // Draws `source_rect` of `source` (pixels, top-down) into `target` (logical), blended over
    // what is there by the source's own alpha and then by `opacity`.
    void DrawBitmap(const QImage& source, const QRectF& source_rect, const QRectF& target,
                    double opacity = 1);

    // Gradient fills. A rectangle between two corners shades from the first corner's colour to
    // the second's, left to right or top to bottom; a triangle blends its corners' colours.
    void ShadeRect(const GradientVertex& from, const GradientVertex& to, bool vertical);
    void ShadeTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c);

    // A block transfer without a source: PATCOPY, BLACKNESS and WHITENESS draw; other
    // operations are skipped.
    void PatternBlt(const QRectF& target, std::uint32_t raster_op);

    // Paths.
    void BeginPath();
    void EndPath() { in_path_ = false; }
    void CloseFigure();
    void AbortPath();
    void FillPath() { PaintPath(true, false); }
    void StrokePath() { PaintPath(false, true); }
    void StrokeAndFillPath() { PaintPath(true, true); }
    void SelectClipPath(unsigned mode);

    // Clipping.
    void IntersectClipRect(const QRectF& rect);
    void ExcludeClipRect(const QRectF& rect);
    // Rectangles in device units, combined by an RGN_* mode; RGN_COPY with none resets the clip.
    void SelectClipRegion(std::span<const QRectF> device_rects, unsigned mode);

  private:
    struct DcState {
        Pen pen;
        Brush brush;
        Font font;
        QColor text_color = Qt::black;
        QColor bk_color = Qt::white;
        bool opaque_bk = true;
        Qt::FillRule fill_rule = Qt::OddEvenFill;
        unsigned text_align = 0;
        bool clockwise = false;
        QPointF position;
        int map_mode = kMmText;
        QPointF window_org;
        QPointF viewport_org;
        QSizeF window_ext{1, 1};
        QSizeF viewport_ext{1, 1};
        QTransform world;
        std::optional<QRegion> clip;  // picture pixels
    };

    const QTransform& ToImage();
    double Scale();  // picture pixels per logical unit
    QPointF Map(QPointF point) { return ToImage().map(point); }
    void MappingChanged() { to_image_.reset(); }

    // Draws a shape given in logical units, or adds it to the open path.
    void Draw(const QPainterPath& logical, bool fill, bool stroke);
    void PaintImagePath(QPainterPath path, bool fill, bool stroke);
    void PaintPath(bool fill, bool stroke);
    // A line drawn on from the current position: while a path is recorded it continues the
    // current figure, or starts a new one after a move; otherwise it is stroked at once. `work`
    // is charged to the drawing budget.
    void LineOn(const QPainterPath& piece, std::int64_t work);
    void ApplyClip();
    void CombineClip(const QRegion& region, unsigned mode);
    QPen MakePen();
    std::optional<QBrush> MakeBrush(const Brush& brush) const;
    void Select(const GdiObject& object);
    bool HasFonts() const;

    QImage& image_;
    QPainter painter_;
    QTransform device_to_image_;
    QSizeF device_per_mm_;
    bool fixed_viewport_;
    DcState dc_;
    std::vector<DcState> saved_;
    std::vector<GdiObject> objects_;
    std::optional<QTransform> to_image_;
    bool clip_applied_ = false;
    bool in_path_ = false;
    bool figure_open_ = false;
    QPainterPath path_;  // picture pixels
    std::int64_t work_left_ = kMaxWork;
};

// A COLORREF: 0x00BBGGRR, the top byte's palette flags ignored.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(value & 0xff, value >> 8 & 0xff, value >> 16 & 0xff);
}

// Windows-1252 text as the 8-bit text records hold it.
QString FromAnsi(QByteArrayView text);

}  // namespace heightconv::metafile
