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
#include <utility>

#include "picture/bitmap/picture_bytes.h"
#include "picture/metafile/device_context.h"
#include "picture/metafile/gdi_objects.h"
#include "picture/metafile/object_table.h"
#include "picture/metafile/work_budget.h"

// The picture both metafile formats draw into, and the shapes they draw.
namespace heightconv::metafile {

// Metafiles are drawn at the resolution of the screen they were made for.
inline constexpr double kPixelsPerInch = 96;

// The picture a metafile of this natural size (in pixels) is drawn into, or a null image for a
// metafile of no size. Throws Error(messages::kMetafileTooLarge) past the caps.
QImage MakeCanvasImage(double width, double height);

// A corner of a shaded rectangle or triangle, in logical units.
struct GradientVertex {
    QPointF point;
    QColor color;
};

// Draws with the state of its device context; coordinates are logical unless a name says
// otherwise. The implementation is spread over the canvas_*.cpp files, one kind of drawing each.
class Canvas {
  public:
    // See DeviceContext for the mapping; `object_slots` is the object table's starting size.
    Canvas(QImage& image, const QTransform& device_to_image, QSizeF device_per_mm,
           bool fixed_viewport, std::uint32_t object_slots);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Mapping and attribute records change the context directly.
    DeviceContext& Context() { return context_; }
    ObjectTable& Objects() { return objects_; }

    // Counts work against kMaxWork; throws Error(messages::kMetafileTooComplex) when it runs out.
    void Charge(std::int64_t units) { budget_.Charge(units); }

    // Plays one record by calling `play`. Each record costs work even when it draws nothing; one
    // too short for what it says it holds (`play` throws ReadPastEnd) is skipped.
    template <typename Play>
    void PlayRecord(Play&& play) {
        Charge(kWorkPerRecord);
        try {
            play();
        } catch (const ReadPastEnd&) {
            // the record is left out; the ones after it still play
        }
    }

    // Saved states and selections pass through here: restoring a state changes the clip the
    // painter holds, and storing in a free slot costs work.
    void SaveDC() { context_.Save(); }
    void RestoreDC(int which);
    void SelectObject(std::uint32_t index);
    void StoreObjectInFreeSlot(GdiObject object) {
        objects_.StoreInFreeSlot(std::move(object), budget_);
    }

    // Lines, drawn on from the current position where the name ends in To (canvas_lines.cpp).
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

    // Shapes in a box (canvas_shapes.cpp).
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
    // `advances` are the logical distances between character origins when the record has them
    // (canvas_text.cpp).
    void Text(QPointF reference, const QString& text, unsigned options,
              const std::optional<QRectF>& rect, std::span<const double> advances);

    // Draws `source_rect` of `source` (pixels, top-down) into `target` (logical), blended over
    // what is there by the source's own alpha and then by `opacity` (canvas_bitmaps.cpp).
    void DrawBitmap(const QImage& source, const QRectF& source_rect, const QRectF& target,
                    double opacity = 1);
    // A block transfer without a source: PATCOPY, BLACKNESS and WHITENESS draw; other
    // operations are skipped.
    void PatternBlt(const QRectF& target, std::uint32_t raster_op);

    // Gradient fills (canvas_gradients.cpp). A rectangle between two corners shades from the
    // first corner's colour to the second's, left to right or top to bottom; a triangle blends
    // its corners' colours.
    void ShadeRect(const GradientVertex& from, const GradientVertex& to, bool vertical);
    void ShadeTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c);

    // Paths (canvas_paths.cpp).
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void CloseFigure();
    void AbortPath();
    void FillPath() { PaintPath(true, false); }
    void StrokePath() { PaintPath(false, true); }
    void StrokeAndFillPath() { PaintPath(true, true); }

    // Clipping (canvas_clip.cpp).
    void SelectClipPath(unsigned mode);
    void IntersectClipRect(const QRectF& rect);
    void ExcludeClipRect(const QRectF& rect);
    // Rectangles in device units, combined by a RegionMode; RGN_COPY with none resets the clip.
    void SelectClipRegion(std::span<const QRectF> device_rects, unsigned mode);

  private:
    DcState& CurrentState() { return context_.State(); }
    const QTransform& ToImage() { return context_.ToImage(); }
    QPointF Map(QPointF point) { return context_.Map(point); }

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

    QImage& image_;
    QPainter painter_;
    WorkBudget budget_;
    DeviceContext context_;
    ObjectTable objects_;
    bool clipApplied_ = false;
    bool inPath_ = false;
    bool figureOpen_ = false;
    QPainterPath path_;  // picture pixels
};

}  // namespace heightconv::metafile
