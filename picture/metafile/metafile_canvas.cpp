#include "picture/metafile/metafile_canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

#include "core/error.h"
#include "picture/metafile/metafile_bounds.h"
#include "picture/metafile/metafile_dashes.h"
#include "sources/picture_decode.h"

namespace heightconv::metafile {
namespace {

constexpr double kMaxPenWidth = 2.0 * kMaxMetafileSide;
constexpr double kMaxFontPixels = 2048;
constexpr double kDefaultFontPixels = 16;
// A region record with more rectangles than this is ignored.
constexpr std::size_t kMaxRegionRects = 16384;

constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kBlackness = 0x00000042;
constexpr std::uint32_t kWhiteness = 0x00FF0062;

// Unites in halves so that many rectangles cost n log n, not n squared.
QRegion Unite(std::span<const QRect> rects) {
    if (rects.empty())
        return {};
    if (rects.size() == 1)
        return QRegion(rects.front());
    const std::size_t half = rects.size() / 2;
    return Unite(rects.first(half)) | Unite(rects.subspan(half));
}

// Where an arc through the radial lines to `start` and `end` begins, and how far it turns, in
// Qt's degrees (counter-clockwise as drawn with y down).
std::pair<double, double> ArcAngles(const QRectF& box, QPointF start, QPointF end, bool clockwise) {
    const QPointF center = box.center();
    const double a = box.width() / 2;
    const double b = box.height() / 2;
    const auto angle = [&](QPointF point) {
        return std::atan2(-(point.y() - center.y()) / b, (point.x() - center.x()) / a) * 180 /
               std::numbers::pi;
    };
    const double from = angle(start);
    double sweep = std::fmod(angle(end) - from, 360.0);
    if (clockwise) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    return {from, sweep};
}

std::optional<GdiObject> StockObject(std::uint32_t index) {
    const auto solid = [](QColor color) { return Brush{kBsSolid, color, 0, {}}; };
    const auto pen = [](QColor color) { return Pen{0, 0, true, color, {}}; };
    Font fixed;
    fixed.face = QStringLiteral("Courier New");
    switch (index & 0x7fffffff) {
        case 0:
        case 18:
            return solid(Qt::white);
        case 1:
            return solid(QColor(0xc0, 0xc0, 0xc0));
        case 2:
            return solid(QColor(0x80, 0x80, 0x80));
        case 3:
            return solid(QColor(0x40, 0x40, 0x40));
        case 4:
            return solid(Qt::black);
        case 5:
            return Brush{kBsNull, Qt::black, 0, {}};
        case 6:
            return pen(Qt::white);
        case 7:
        case 19:
            return pen(Qt::black);
        case 8:
            return Pen{kPsNull, 0, true, Qt::black, {}};
        case 10:
        case 11:
        case 16:
            return fixed;
        case 12:
        case 13:
        case 14:
        case 17:
            return Font{};
        default:
            return std::nullopt;
    }
}

// The family text is drawn in. Qt keeps what it learns about every family it is asked for, so
// only installed families and a few common Windows ones go to it by name; any other face gets
// the generic family its LOGFONT names.
QString FontFamily(const Font& font) {
    static const QSet<QString> known = [] {
        const QStringList installed = QFontDatabase::families();
        QSet<QString> names(installed.begin(), installed.end());
        for (const char* name :
             {"Arial", "Helvetica", "Times New Roman", "Times", "Courier New", "Courier"}) {
            names.insert(QLatin1String(name));
        }
        return names;
    }();
    if (known.contains(font.face))
        return font.face;
    constexpr unsigned kRoman = 0x10;
    constexpr unsigned kModern = 0x30;
    switch (font.pitch_and_family & 0xf0) {
        case kRoman:
            return QStringLiteral("Serif");
        case kModern:
            return QStringLiteral("Monospace");
        default:
            return QStringLiteral("Sans Serif");
    }
}

}  // namespace

QImage MakeCanvasImage(double width, double height) {
    const double w = std::round(width);
    const double h = std::round(height);
    if (!(w >= 1 && h >= 1))
        return {};
    if (w > kMaxMetafileSide || h > kMaxMetafileSide || w * h > kMaxMetafilePixels) {
        throw Error(kTooLarge);
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw Error(kTooLarge);
    image.fill(Qt::transparent);
    return image;
}

QString FromAnsi(QByteArrayView text) {
    // Windows-1252 differs from Latin-1 only in 0x80..0x9f.
    static constexpr char16_t kHigh[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        result[i] = QChar(byte >= 0x80 && byte < 0xa0 ? kHigh[byte - 0x80] : char16_t{byte});
    }
    return result;
}

Canvas::Canvas(QImage& image, const QTransform& device_to_image, QSizeF device_per_mm,
               bool fixed_viewport, std::uint32_t object_slots)
    : image_(image),
      device_to_image_(device_to_image),
      device_per_mm_(device_per_mm),
      fixed_viewport_(fixed_viewport) {
    Charge(static_cast<std::int64_t>(image.width()) * image.height());
    objects_.resize(std::clamp<std::uint32_t>(object_slots, 1, kMaxObjects));
    if (fixed_viewport_) {
        dc_.map_mode = kMmAnisotropic;
        dc_.viewport_ext = QSizeF(image.width(), image.height());
    }
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

Canvas::~Canvas() {
    painter_.end();
}

void Canvas::Charge(std::int64_t units) {
    work_left_ -= std::max<std::int64_t>(units, 0);
    if (work_left_ < 0)
        throw Error(kTooComplex);
}

const QTransform& Canvas::ToImage() {
    if (!to_image_) {
        double sx = 1;
        double sy = 1;
        // Millimetres per logical unit of the metric modes; y grows upwards in them.
        constexpr double kMetric[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        if (dc_.map_mode >= 2 && dc_.map_mode <= 6) {
            sx = device_per_mm_.width() * kMetric[dc_.map_mode - 2];
            sy = -device_per_mm_.height() * kMetric[dc_.map_mode - 2];
        } else if (dc_.map_mode == kMmIsotropic || dc_.map_mode == kMmAnisotropic) {
            sx = dc_.viewport_ext.width() / dc_.window_ext.width();
            sy = dc_.viewport_ext.height() / dc_.window_ext.height();
            if (dc_.map_mode == kMmIsotropic) {
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
        }
        const QTransform page(sx, 0, 0, sy, dc_.viewport_org.x() - dc_.window_org.x() * sx,
                              dc_.viewport_org.y() - dc_.window_org.y() * sy);
        to_image_ = dc_.world * page * device_to_image_;
    }
    return *to_image_;
}

double Canvas::Scale() {
    const double scale = std::sqrt(std::abs(ToImage().determinant()));
    return std::isfinite(scale) ? scale : 0;
}

// --- Mapping ---------------------------------------------------------------------------------

void Canvas::SetMapMode(int mode) {
    if (fixed_viewport_ || mode < kMmText || mode > kMmAnisotropic)
        return;
    dc_.map_mode = mode;
    MappingChanged();
}

void Canvas::SetWindowOrg(QPointF origin) {
    dc_.window_org = origin;
    MappingChanged();
}

void Canvas::SetWindowExt(QSizeF extent) {
    if (dc_.map_mode < kMmIsotropic || extent.width() == 0 || extent.height() == 0)
        return;
    dc_.window_ext = extent;
    MappingChanged();
}

void Canvas::SetViewportOrg(QPointF origin) {
    if (fixed_viewport_)
        return;
    dc_.viewport_org = origin;
    MappingChanged();
}

void Canvas::SetViewportExt(QSizeF extent) {
    if (fixed_viewport_ || dc_.map_mode < kMmIsotropic || extent.width() == 0 ||
        extent.height() == 0) {
        return;
    }
    dc_.viewport_ext = extent;
    MappingChanged();
}

void Canvas::OffsetWindowOrg(QPointF offset) {
    SetWindowOrg(dc_.window_org + offset);
}

void Canvas::OffsetViewportOrg(QPointF offset) {
    SetViewportOrg(dc_.viewport_org + offset);
}

void Canvas::ScaleWindowExt(double x_num, double x_denom, double y_num, double y_denom) {
    if (x_denom == 0 || y_denom == 0)
        return;
    SetWindowExt(QSizeF(dc_.window_ext.width() * x_num / x_denom,
                        dc_.window_ext.height() * y_num / y_denom));
}

void Canvas::ScaleViewportExt(double x_num, double x_denom, double y_num, double y_denom) {
    if (x_denom == 0 || y_denom == 0)
        return;
    SetViewportExt(QSizeF(dc_.viewport_ext.width() * x_num / x_denom,
                          dc_.viewport_ext.height() * y_num / y_denom));
}

void Canvas::SetWorldTransform(const QTransform& transform) {
    if (!Finite(transform))
        return;
    dc_.world = transform;
    MappingChanged();
}

void Canvas::ModifyWorldTransform(const QTransform& transform, unsigned mode) {
    QTransform world = dc_.world;
    switch (mode) {
        case 1:
            world.reset();
            break;
        case 2:
            world = transform * world;
            break;
        case 3:
            world = world * transform;
            break;
        case 4:
            world = transform;
            break;
        default:
            return;
    }
    SetWorldTransform(world);
}

// --- Attributes ------------------------------------------------------------------------------

void Canvas::SetBkMode(unsigned mode) {
    if (mode == kTransparent || mode == kOpaque)
        dc_.opaque_bk = mode == kOpaque;
}

void Canvas::SetPolyFillMode(unsigned mode) {
    if (mode == kAlternate || mode == kWinding) {
        dc_.fill_rule = mode == kWinding ? Qt::WindingFill : Qt::OddEvenFill;
    }
}

void Canvas::SaveDC() {
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(dc_);
}

void Canvas::RestoreDC(int which) {
    // Negative counts back from the latest save, positive names a save from the first.
    const auto count = static_cast<std::int64_t>(saved_.size());
    const std::int64_t keep = which < 0 ? count + which : std::int64_t{which} - 1;
    if (which == 0 || keep < 0 || keep >= count)
        return;
    dc_ = saved_[keep];
    saved_.resize(keep);
    MappingChanged();
    clip_applied_ = false;
}

// --- Objects ---------------------------------------------------------------------------------

void Canvas::StoreObject(std::uint32_t index, GdiObject object) {
    if (index >= kMaxObjects)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void Canvas::StoreObjectInFreeSlot(GdiObject object) {
    const auto free = std::find_if(objects_.begin(), objects_.end(), [](const GdiObject& slot) {
        return std::holds_alternative<std::monostate>(slot);
    });
    Charge(free - objects_.begin());
    if (free != objects_.end()) {
        *free = std::move(object);
    } else if (objects_.size() < kMaxObjects) {
        objects_.push_back(std::move(object));
    }
}

void Canvas::SelectObject(std::uint32_t index) {
    if (index & 0x80000000u) {
        if (const auto stock = StockObject(index))
            Select(*stock);
    } else if (index < objects_.size()) {
        Select(objects_[index]);
    }
}

void Canvas::DeleteObject(std::uint32_t index) {
    if (index < objects_.size())
        objects_[index] = std::monostate{};
}

std::optional<Brush> Canvas::BrushAt(std::uint32_t index) const {
    const std::optional<GdiObject> stock = index & 0x80000000u ? StockObject(index) : std::nullopt;
    const GdiObject* object = stock                     ? &*stock
                              : index < objects_.size() ? &objects_[index]
                                                        : nullptr;
    const Brush* brush = object ? std::get_if<Brush>(object) : nullptr;
    return brush ? std::optional<Brush>(*brush) : std::nullopt;
}

void Canvas::Select(const GdiObject& object) {
    if (const auto* pen = std::get_if<Pen>(&object))
        dc_.pen = *pen;
    if (const auto* brush = std::get_if<Brush>(&object))
        dc_.brush = *brush;
    if (const auto* font = std::get_if<Font>(&object))
        dc_.font = *font;
}

// --- Drawing ---------------------------------------------------------------------------------

QPen Canvas::MakePen() {
    const Pen& pen = dc_.pen;
    double width = pen.cosmetic || pen.width <= 0 ? 1 : pen.width * Scale();
    width = std::isfinite(width) ? std::clamp(width, 1.0, kMaxPenWidth) : 1;
    QPen result(pen.color, width);
    switch (pen.style & 0xf) {
        case 1:
            result.setStyle(Qt::DashLine);
            break;
        case 2:
        case 8:
            result.setStyle(Qt::DotLine);
            break;
        case 3:
            result.setStyle(Qt::DashDotLine);
            break;
        case 4:
            result.setStyle(Qt::DashDotDotLine);
            break;
        case kPsUserStyle:
            if (const auto pattern = UserDashPattern(pen.dashes, pen.cosmetic ? 1 : Scale(), width))
                result.setDashPattern(*pattern);
            break;
        default:
            break;
    }
    const unsigned cap = pen.style & 0xf00;
    result.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
    const unsigned join = pen.style & 0xf000;
    result.setJoinStyle(join == 0x1000   ? Qt::BevelJoin
                        : join == 0x2000 ? Qt::MiterJoin
                                         : Qt::RoundJoin);
    return result;
}

std::optional<QBrush> Canvas::MakeBrush(const Brush& brush) const {
    switch (brush.style) {
        case kBsNull:
            return std::nullopt;
        case kBsHatched: {
            constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                   Qt::FDiagPattern, Qt::BDiagPattern,
                                                   Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(brush.color, brush.hatch < 6 ? kHatches[brush.hatch] : Qt::SolidPattern);
        }
        default:
            return brush.pattern.isNull() ? QBrush(brush.color) : QBrush(brush.pattern);
    }
}

void Canvas::ApplyClip() {
    if (clip_applied_)
        return;
    if (dc_.clip) {
        painter_.setClipRegion(*dc_.clip);
    } else {
        painter_.setClipping(false);
    }
    clip_applied_ = true;
}

void Canvas::Draw(const QPainterPath& logical, bool fill, bool stroke) {
    Charge(logical.elementCount());
    QPainterPath mapped = ToImage().map(logical);
    if (in_path_) {
        path_.addPath(mapped);
        figure_open_ = false;
        return;
    }
    PaintImagePath(std::move(mapped), fill, stroke);
}

void Canvas::PaintImagePath(QPainterPath path, bool fill, bool stroke) {
    const QRectF bounds = path.controlPointRect();
    if (!Finite(bounds))
        return;
    const QRectF picture(image_.rect());
    const bool drawable = Drawable(bounds);
    ApplyClip();

    const std::optional<QBrush> brush = fill ? MakeBrush(dc_.brush) : std::nullopt;
    if (brush) {
        path.setFillRule(dc_.fill_rule);
        QPainterPath shape = path;
        // A plain shape far larger than the picture, a background say, is cut to it first.
        if (!drawable && shape.elementCount() <= 256) {
            QPainterPath frame;
            frame.addRect(picture.adjusted(-2, -2, 2, 2));
            shape = shape.intersected(frame);
        }
        const QRectF shape_bounds = shape.controlPointRect();
        if (Drawable(shape_bounds)) {
            Charge(Area(shape_bounds & picture));
            if (dc_.brush.style == kBsHatched && dc_.opaque_bk) {
                painter_.fillPath(shape, dc_.bk_color);
            }
            painter_.fillPath(shape, *brush);
        }
    }

    if (stroke && (dc_.pen.style & 0xf) != kPsNull && drawable) {
        const QPen pen = MakePen();
        const double width = pen.widthF();
        double length = 0;
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (!e.isMoveTo())
                length += QLineF(path.elementAt(i - 1), e).length();
        }
        const std::int64_t covered = std::min(
            Units(length * width), Area(bounds.adjusted(-width, -width, width, width) & picture));
        Charge(covered + Units(DashCount(pen, length)) + path.elementCount());
        if (pen.style() != Qt::SolidLine && dc_.opaque_bk) {
            QPen gaps = pen;
            gaps.setStyle(Qt::SolidLine);
            gaps.setColor(dc_.bk_color);
            painter_.strokePath(path, gaps);
        }
        painter_.strokePath(path, pen);
    }
}

void Canvas::MoveTo(QPointF point) {
    dc_.position = point;
    figure_open_ = false;
}

void Canvas::LineTo(QPointF point) {
    PolylineTo(QPolygonF{point});
}

void Canvas::Polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    Draw(path, false, true);
}

void Canvas::LineOn(const QPainterPath& piece, std::int64_t work) {
    if (!in_path_) {
        Draw(piece, false, true);
        return;
    }
    Charge(work);
    const QPainterPath mapped = ToImage().map(piece);
    if (figure_open_) {
        path_.connectPath(mapped);
    } else {
        // After a move the piece starts a figure of its own; connecting it would draw a line
        // from the end of the previous figure.
        path_.addPath(mapped);
        figure_open_ = true;
    }
}

void Canvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath piece(dc_.position);
    for (const QPointF& point : points)
        piece.lineTo(point);
    LineOn(piece, points.size());
    dc_.position = points.back();
}

void Canvas::Polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::PolyPolygon(std::span<const QPolygonF> polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    if (!path.isEmpty())
        Draw(path, true, true);
}

void Canvas::PolyPolyline(std::span<const QPolygonF> lines) {
    QPainterPath path;
    for (const QPolygonF& line : lines) {
        if (line.size() >= 2)
            path.addPolygon(line);
    }
    if (!path.isEmpty())
        Draw(path, false, true);
}

void Canvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath path(points.front());
    for (qsizetype i = 1; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    Draw(path, false, true);
}

void Canvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3)
        return;
    QPainterPath piece(dc_.position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3) {
        piece.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    LineOn(piece, points.size());
    dc_.position = piece.currentPosition();
}

void Canvas::PolyDraw(const QPolygonF& points, QByteArrayView types) {
    constexpr unsigned kClose = 1;
    constexpr unsigned kLineTo = 2;
    constexpr unsigned kBezierTo = 4;
    constexpr unsigned kMoveTo = 6;
    QPainterPath piece(dc_.position);
    const qsizetype count = std::min(points.size(), types.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto type = static_cast<unsigned char>(types[i]);
        switch (type & ~kClose) {
            case kMoveTo:
                piece.moveTo(points[i]);
                break;
            case kLineTo:
                piece.lineTo(points[i]);
                break;
            case kBezierTo:
                if (i + 2 >= count)
                    return;
                piece.cubicTo(points[i], points[i + 1], points[i + 2]);
                i += 2;
                break;
            default:
                return;  // the whole record is refused, as Windows does
        }
        if (static_cast<unsigned char>(types[i]) & kClose)
            piece.closeSubpath();
    }
    LineOn(piece, count);
    dc_.position = piece.currentPosition();
}

void Canvas::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    Draw(path, true, true);
}

void Canvas::RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    Draw(path, true, true);
}

void Canvas::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    Draw(path, true, true);
}

void Canvas::Arc(const QRectF& box, QPointF start, QPointF end) {
    const QRectF normal = box.normalized();
    if (normal.isEmpty())
        return;
    const auto [from, sweep] = ArcAngles(normal, start, end, dc_.clockwise);
    QPainterPath path;
    path.arcMoveTo(normal, from);
    path.arcTo(normal, from, sweep);
    Draw(path, false, true);
}

void Canvas::ArcTo(const QRectF& box, QPointF start, QPointF end) {
    const QRectF normal = box.normalized();
    if (normal.isEmpty())
        return;
    const auto [from, sweep] = ArcAngles(normal, start, end, dc_.clockwise);
    QPainterPath piece(dc_.position);
    piece.arcTo(normal, from, sweep);
    LineOn(piece, 0);
    dc_.position = piece.currentPosition();
}

void Canvas::Chord(const QRectF& box, QPointF start, QPointF end) {
    const QRectF normal = box.normalized();
    if (normal.isEmpty())
        return;
    const auto [from, sweep] = ArcAngles(normal, start, end, dc_.clockwise);
    QPainterPath path;
    path.arcMoveTo(normal, from);
    path.arcTo(normal, from, sweep);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::Pie(const QRectF& box, QPointF start, QPointF end) {
    const QRectF normal = box.normalized();
    if (normal.isEmpty())
        return;
    const auto [from, sweep] = ArcAngles(normal, start, end, dc_.clockwise);
    QPainterPath path(normal.center());
    path.arcTo(normal, from, sweep);
    path.closeSubpath();
    Draw(path, true, true);
}

void Canvas::AngleArc(QPointF center, double radius, double start_degrees, double sweep_degrees) {
    if (!std::isfinite(start_degrees) || !std::isfinite(sweep_degrees) || radius > 1e9)
        return;
    // Turning more than once round draws nothing new.
    const double sweep = std::clamp(sweep_degrees, -360.0, 360.0);
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath piece(dc_.position);
    piece.arcTo(box, std::fmod(start_degrees, 360.0), sweep);
    LineOn(piece, 0);
    dc_.position = piece.currentPosition();
}

void Canvas::SetPixel(QPointF point, QColor color) {
    const QPointF at = Map(point);
    if (in_path_ ||
        !(at.x() >= 0 && at.y() >= 0 && at.x() < image_.width() && at.y() < image_.height())) {
        return;
    }
    ApplyClip();
    painter_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

void Canvas::FillRects(std::span<const QRectF> rects, const std::optional<Brush>& brush) {
    Charge(static_cast<std::int64_t>(rects.size()));
    if (in_path_ || rects.empty())
        return;
    QPainterPath path;
    for (const QRectF& rect : rects)
        path.addRect(rect.normalized());
    const Brush selected = dc_.brush;
    if (brush)
        dc_.brush = *brush;
    PaintImagePath(ToImage().map(path), true, false);
    dc_.brush = selected;
}

bool Canvas::HasFonts() const {
    // Fonts need a GUI application; without one, text is left out.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void Canvas::Text(QPointF reference, const QString& text, unsigned options,
                  const std::optional<QRectF>& rect, std::span<const double> advances) {
    Charge(text.size());
    if (in_path_)
        return;
    ApplyClip();
    const QTransform& to_image = ToImage();
    std::optional<QRect> box;
    if (rect)
        box = PixelRect(to_image.mapRect(*rect), image_.rect());
    if (box && (options & kEtoOpaque)) {
        Charge(Area(*box));
        painter_.fillRect(*box, dc_.bk_color);
    }

    const bool update_position = dc_.text_align & kTaUpdateCp;
    const QPointF origin = Map(update_position ? dc_.position : reference);
    if (text.isEmpty() || !HasFonts() || !Drawable(QRectF(origin, QSizeF(0, 0))))
        return;

    const double x_scale = std::hypot(to_image.m11(), to_image.m12());
    const double y_scale = std::hypot(to_image.m21(), to_image.m22());
    const Font& logical = dc_.font;
    double pixels = logical.height == 0 ? kDefaultFontPixels : std::abs(logical.height) * y_scale;
    if (!(pixels >= 1))
        return;
    pixels = std::min(pixels, kMaxFontPixels);

    QFont font(FontFamily(logical));
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    if (logical.height > 0) {
        // A positive height is the whole cell, leading included, not the character height.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0) {
            font.setPixelSize(
                static_cast<int>(std::clamp(pixels * pixels / cell, 1.0, kMaxFontPixels)));
        }
    }
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp(logical.weight == 0 ? 400 : logical.weight, 1, 1000)));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strike_out);
    const QFontMetricsF metrics(font);
    const double glyph_area = std::min<double>(metrics.height() * metrics.height(),
                                               double(image_.width()) * image_.height());
    Charge(Units(static_cast<double>(text.size()) * glyph_area));

    double width = metrics.horizontalAdvance(text);
    double reach = std::abs(width);
    if (!advances.empty()) {
        width = std::accumulate(advances.begin(), advances.end(), 0.0) * x_scale;
        reach = x_scale * std::accumulate(advances.begin(), advances.end(), 0.0,
                                          [](double sum, double a) { return sum + std::abs(a); });
    }
    // All of the text, however aligned and turned, lies within this distance of its origin.
    reach += std::abs(width) + metrics.height();
    if (!Drawable(QRectF(origin - QPointF(reach, reach), origin + QPointF(reach, reach))))
        return;
    const unsigned horizontal = dc_.text_align & 6;
    const double x = horizontal == 6 ? -width / 2 : horizontal == 2 ? -width : 0;
    const unsigned vertical = dc_.text_align & 24;
    const double y = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : metrics.ascent();
    const QTransform& world = dc_.world;
    const double angle = -(logical.escapement / 10.0) +
                         std::atan2(world.m12(), world.m11()) * 180 / std::numbers::pi;

    painter_.save();
    if (box && (options & kEtoClipped))
        painter_.setClipRect(*box, Qt::IntersectClip);
    painter_.translate(origin);
    painter_.rotate(angle);
    painter_.setFont(font);
    if (dc_.opaque_bk) {
        painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), dc_.bk_color);
    }
    painter_.setPen(dc_.text_color);
    if (advances.empty()) {
        painter_.drawText(QPointF(x, y), text);
    } else {
        double at = x;
        const qsizetype count = std::min<qsizetype>(text.size(), advances.size());
        for (qsizetype i = 0; i < count; ++i) {
            painter_.drawText(QPointF(at, y), QString(text[i]));
            at += advances[i] * x_scale;
        }
    }
    painter_.restore();
    if (update_position && x_scale > 0)
        dc_.position.rx() += width / x_scale;
}

void Canvas::DrawBitmap(const QImage& source, const QRectF& source_rect, const QRectF& target,
                        double opacity) {
    if (source.isNull() || in_path_)
        return;
    Charge(static_cast<std::int64_t>(source.width()) * source.height());
    if (!(source_rect.width() > 0 && source_rect.height() > 0) || target.width() == 0 ||
        target.height() == 0) {
        return;
    }
    const QTransform place = QTransform::fromTranslate(-source_rect.x(), -source_rect.y()) *
                             QTransform::fromScale(target.width() / source_rect.width(),
                                                   target.height() / source_rect.height()) *
                             QTransform::fromTranslate(target.x(), target.y()) * ToImage();
    // Mapping only the part of the source that exists keeps the rest of the target untouched.
    const QRectF part = source_rect & QRectF(source.rect());
    const QRectF bounds = place.mapRect(part);
    if (part.isEmpty() || !Finite(place) || !Drawable(bounds))
        return;
    Charge(Area(bounds & QRectF(image_.rect())));
    ApplyClip();
    painter_.save();
    painter_.setTransform(place);
    painter_.setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter_.drawImage(part, source, part);
    painter_.restore();
}

void Canvas::PatternBlt(const QRectF& target, std::uint32_t raster_op) {
    std::optional<Brush> brush;
    if (raster_op == kPatCopy)
        brush = dc_.brush;
    if (raster_op == kBlackness)
        brush = Brush{kBsSolid, Qt::black, 0, {}};
    if (raster_op == kWhiteness)
        brush = Brush{kBsSolid, Qt::white, 0, {}};
    if (brush)
        FillRects(std::span(&target, 1), brush);
}

// --- Paths and clipping ----------------------------------------------------------------------

void Canvas::BeginPath() {
    in_path_ = true;
    figure_open_ = false;
    path_ = QPainterPath();
}

void Canvas::CloseFigure() {
    if (!in_path_)
        return;
    path_.closeSubpath();
    figure_open_ = false;
}

void Canvas::AbortPath() {
    in_path_ = false;
    path_ = QPainterPath();
}

void Canvas::PaintPath(bool fill, bool stroke) {
    if (in_path_)
        return;  // the bracket is still open
    PaintImagePath(std::exchange(path_, QPainterPath()), fill, stroke);
}

void Canvas::SelectClipPath(unsigned mode) {
    if (in_path_ || path_.isEmpty())
        return;
    const QPainterPath path = std::exchange(path_, QPainterPath());
    if (!Drawable(path.controlPointRect()))
        return;
    const QPolygonF outline = path.toFillPolygon();
    Charge(static_cast<std::int64_t>(outline.size()) * image_.height());
    CombineClip(QRegion(outline.toPolygon(), dc_.fill_rule), mode);
}

void Canvas::CombineClip(const QRegion& region, unsigned mode) {
    const QRegion current = dc_.clip ? *dc_.clip : QRegion(image_.rect());
    QRegion result;
    switch (mode) {
        case kRgnAnd:
            result = current & region;
            break;
        case kRgnOr:
            result = current | region;
            break;
        case kRgnXor:
            result = current ^ region;
            break;
        case kRgnDiff:
            result = current - region;
            break;
        case kRgnCopy:
            result = region;
            break;
        default:
            return;
    }
    Charge(16 * static_cast<std::int64_t>(current.rectCount() + result.rectCount()));
    dc_.clip = result;
    clip_applied_ = false;
}

void Canvas::IntersectClipRect(const QRectF& rect) {
    CombineClip(QRegion(PixelRect(ToImage().mapRect(rect), image_.rect())), kRgnAnd);
}

void Canvas::ExcludeClipRect(const QRectF& rect) {
    CombineClip(QRegion(PixelRect(ToImage().mapRect(rect), image_.rect())), kRgnDiff);
}

void Canvas::SelectClipRegion(std::span<const QRectF> device_rects, unsigned mode) {
    if (mode == kRgnCopy && device_rects.empty()) {
        dc_.clip.reset();
        clip_applied_ = false;
        return;
    }
    if (device_rects.size() > kMaxRegionRects)
        return;
    std::vector<QRect> pixels;
    pixels.reserve(device_rects.size());
    for (const QRectF& rect : device_rects) {
        pixels.push_back(PixelRect(device_to_image_.mapRect(rect), image_.rect()));
    }
    Charge(64 * static_cast<std::int64_t>(pixels.size()));
    CombineClip(Unite(pixels), mode);
}

}  // namespace heightconv::metafile
