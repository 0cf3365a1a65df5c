// The clipping region, kept in picture pixels and handed to the painter before drawing.

#include <utility>
#include <vector>

#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_canvas.h"

namespace heightconv::metafile {
namespace {

// A region record with more rectangles than this is ignored.
constexpr std::size_t kMaxRegionRects = 16384;
// Work a rectangle of a clipping region costs as it is combined, and as it is read.
constexpr std::int64_t kWorkPerClipRect = 16;
constexpr std::int64_t kWorkPerRegionRect = 64;

// Unites in halves so that many rectangles cost n log n, not n squared.
QRegion Unite(std::span<const QRect> rects) {
    if (rects.empty())
        return {};
    // One rectangle has to end the recursion here: half of 1 is 0, so the second call below would
    // get the same span again without end.
    if (rects.size() == 1)
        return QRegion(rects.front());
    const std::size_t half = rects.size() / 2;
    return Unite(rects.first(half)) | Unite(rects.subspan(half));
}

}  // namespace

// Drawing methods call this just before they paint. The painter is touched only when clipApplied_
// is false, so code that changes the clip of the current state must clear that flag.
void Canvas::ApplyClip() {
    if (clipApplied_)
        return;
    if (CurrentState().clip) {
        painter_.setClipRegion(*CurrentState().clip);
    } else {
        // The painter may still hold an earlier region, which would go on cutting the drawing if
        // it were not switched off.
        painter_.setClipping(false);
    }
    clipApplied_ = true;
}

void Canvas::SelectClipPath(unsigned mode) {
    if (inPath_ || path_.isEmpty())
        return;
    // The path is used up even when the check below refuses it, so a second call finds it empty
    // and returns.
    const QPainterPath path = std::exchange(path_, QPainterPath());
    if (!Drawable(path.controlPointRect()))
        return;
    const QPolygonF outline = path.toFillPolygon();
    Charge(static_cast<std::int64_t>(outline.size()) * image_.height());
    CombineClip(QRegion(outline.toPolygon(), CurrentState().fillRule), mode);
}

// A state without a clip counts as the whole picture, so RGN_DIFF on it leaves the picture with a
// hole. An unknown mode changes nothing.
void Canvas::CombineClip(const QRegion& region, unsigned mode) {
    const QRegion current = CurrentState().clip ? *CurrentState().clip : QRegion(image_.rect());
    QRegion result;
    switch (mode) {
        case RGN_AND:
            result = current & region;
            break;
        case RGN_OR:
            result = current | region;
            break;
        case RGN_XOR:
            result = current ^ region;
            break;
        case RGN_DIFF:
            result = current - region;
            break;
        case RGN_COPY:
            result = region;
            break;
        default:
            return;
    }
    // The result's rectangles can only be counted once it exists. Going from 3 rectangles to 5
    // costs 16 * 8 = 128.
    Charge(kWorkPerClipRect * static_cast<std::int64_t>(current.rectCount() + result.rectCount()));
    CurrentState().clip = result;
    clipApplied_ = false;
}

// Under a rotation mapRect gives the upright box around the turned rectangle, and that box becomes
// the clip.
void Canvas::IntersectClipRect(const QRectF& rect) {
    CombineClip(QRegion(PixelRect(ToImage().mapRect(rect), image_.rect())), RGN_AND);
}

void Canvas::ExcludeClipRect(const QRectF& rect) {
    CombineClip(QRegion(PixelRect(ToImage().mapRect(rect), image_.rect())), RGN_DIFF);
}

void Canvas::SelectClipRegion(std::span<const QRectF> device_rects, unsigned mode) {
    // Copying an empty list removes the clip altogether. Storing an empty region instead would
    // hide all later drawing.
    if (mode == RGN_COPY && device_rects.empty()) {
        CurrentState().clip.reset();
        clipApplied_ = false;
        return;
    }
    if (device_rects.size() > kMaxRegionRects)
        return;
    std::vector<QRect> pixels;
    pixels.reserve(device_rects.size());
    for (const QRectF& rect : device_rects) {
        // Region rectangles are in device units, so the world transform and map mode play no part
        // here.
        pixels.push_back(PixelRect(context_.DeviceToImage().mapRect(rect), image_.rect()));
    }
    Charge(kWorkPerRegionRect * static_cast<std::int64_t>(pixels.size()));
    CombineClip(Unite(pixels), mode);
}

}  // namespace heightconv::metafile
