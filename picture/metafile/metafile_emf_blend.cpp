#include "picture/metafile/metafile_emf_blend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/error.h"
#include "sources/bmp_reader.h"
#include "sources/picture_decode.h"

namespace heightconv::metafile {
namespace {

// EMR_GRADIENTFILL: bounds, nVer, nTri, ulMode, then the TRIVERTEX array and the meshes.
constexpr qint64 kVertexCountAt = 24;
constexpr qint64 kMeshCountAt = 28;
constexpr qint64 kModeAt = 32;
constexpr qint64 kVerticesAt = 36;
constexpr qint64 kTriVertexBytes = 16;
constexpr qint64 kGradientRectBytes = 8;
constexpr qint64 kGradientTriangleBytes = 12;

enum GradientMode : std::uint32_t {
    kGradientFillRectH = 0,
    kGradientFillRectV = 1,
    kGradientFillTriangle = 2,
};

// EMR_ALPHABLEND: bounds, the target rectangle, BLENDFUNCTION, the source origin, the source
// transform and background, then the bitmap as EMR_STRETCHBLT carries it, and the source size.
constexpr qint64 kTargetAt = 24;
constexpr qint64 kBlendOperationAt = 40;
constexpr qint64 kSourceConstantAlphaAt = 42;
constexpr qint64 kAlphaFormatAt = 43;
constexpr qint64 kSourceOriginAt = 44;
constexpr qint64 kUsageAt = 80;
constexpr qint64 kBmiAt = 84;
constexpr qint64 kSourceSizeAt = 100;

constexpr std::uint8_t kAcSrcOver = 0;
constexpr std::uint8_t kAcSrcAlpha = 1;
constexpr std::uint32_t kDibRgbColors = 0;

constexpr std::uint32_t kBitmapInfoHeaderBytes = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint16_t kAlphaBits = 32;

GradientVertex ReadVertex(const LittleEndian& r, qint64 at) {
    // Colour channels are 16 bits wide; the high byte is the 8-bit value. Alpha is not drawn.
    const auto channel = [&](qint64 offset) { return r.U16(at + offset) >> 8; };
    return {QPointF(r.I32(at), r.I32(at + 4)), QColor(channel(8), channel(10), channel(12))};
}

// A 32-bit BI_RGB bitmap with its alpha kept, as AlphaBlend reads it; a null image for any
// other kind. Colours brighter than their alpha would not be premultiplied and are cut down.
QImage PremultipliedDib(QByteArrayView info_bytes, QByteArrayView bits_bytes) {
    const LittleEndian info(info_bytes);
    if (info.U32(0) < kBitmapInfoHeaderBytes || info.U16(14) != kAlphaBits ||
        info.U32(16) != kBiRgb) {
        return {};
    }
    const qint64 width = info.I32(4);
    const qint64 height = info.I32(8);
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows == 0 || width * rows > kMaxPicturePixels)
        return {};
    const LittleEndian bits(bits_bytes);
    bits.Need(0, width * rows * 4);
    QImage image(static_cast<int>(width), static_cast<int>(rows),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < rows; ++y) {
        const qint64 stored_row = height > 0 ? rows - 1 - y : y;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < width; ++x) {
            const std::uint32_t pixel = bits.U32(4 * (stored_row * width + x));
            const int alpha = static_cast<int>(pixel >> 24);
            line[x] = qRgba(std::min(qRed(pixel), alpha), std::min(qGreen(pixel), alpha),
                            std::min(qBlue(pixel), alpha), alpha);
        }
    }
    return image;
}

QImage OpaqueDib(QByteArrayView info, QByteArrayView bits) {
    try {
        return DecodeDib(info, bits);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

void PlayGradientFill(Canvas& canvas, const LittleEndian& r) {
    const qint64 vertex_count = r.U32(kVertexCountAt);
    const qint64 mesh_count = r.U32(kMeshCountAt);
    const std::uint32_t mode = r.U32(kModeAt);
    if (mode != kGradientFillRectH && mode != kGradientFillRectV && mode != kGradientFillTriangle)
        return;
    const bool triangles = mode == kGradientFillTriangle;
    const qint64 mesh_bytes = triangles ? kGradientTriangleBytes : kGradientRectBytes;
    // Both arrays must lie inside the record before anything is read or drawn.
    r.Need(kVerticesAt, vertex_count * kTriVertexBytes);
    const qint64 meshes_at = kVerticesAt + vertex_count * kTriVertexBytes;
    r.Need(meshes_at, mesh_count * mesh_bytes);
    canvas.Charge(vertex_count + mesh_count);

    std::vector<GradientVertex> vertices;
    vertices.reserve(vertex_count);
    for (qint64 i = 0; i < vertex_count; ++i)
        vertices.push_back(ReadVertex(r, kVerticesAt + i * kTriVertexBytes));
    const auto vertex = [&](qint64 at) -> const GradientVertex* {
        const std::uint32_t index = r.U32(at);
        return index < vertices.size() ? &vertices[index] : nullptr;
    };
    for (qint64 i = 0; i < mesh_count; ++i) {
        const qint64 at = meshes_at + i * mesh_bytes;
        if (triangles) {
            const GradientVertex* a = vertex(at);
            const GradientVertex* b = vertex(at + 4);
            const GradientVertex* c = vertex(at + 8);
            if (a && b && c)
                canvas.ShadeTriangle(*a, *b, *c);
        } else {
            const GradientVertex* upper_left = vertex(at);
            const GradientVertex* lower_right = vertex(at + 4);
            if (upper_left && lower_right)
                canvas.ShadeRect(*upper_left, *lower_right, mode == kGradientFillRectV);
        }
    }
}

void PlayAlphaBlend(Canvas& canvas, const LittleEndian& r) {
    if (r.U8(kBlendOperationAt) != kAcSrcOver || r.U32(kUsageAt) != kDibRgbColors)
        return;
    const QRectF target(r.I32(kTargetAt), r.I32(kTargetAt + 4), r.I32(kTargetAt + 8),
                        r.I32(kTargetAt + 12));
    const QRectF source_rect(QPointF(r.I32(kSourceOriginAt), r.I32(kSourceOriginAt + 4)),
                             QSizeF(r.I32(kSourceSizeAt), r.I32(kSourceSizeAt + 4)));
    const QByteArrayView info = r.Slice(r.U32(kBmiAt), r.U32(kBmiAt + 4));
    const QByteArrayView bits = r.Slice(r.U32(kBmiAt + 8), r.U32(kBmiAt + 12));
    if (info.isEmpty())
        return;
    QImage source;
    if (r.U8(kAlphaFormatAt) & kAcSrcAlpha)
        source = PremultipliedDib(info, bits);
    // Without per-pixel alpha, or a bitmap that cannot carry it, the source counts as opaque.
    if (source.isNull())
        source = OpaqueDib(info, bits);
    canvas.DrawBitmap(source, source_rect, target, r.U8(kSourceConstantAlphaAt) / 255.0);
}

}  // namespace heightconv::metafile
