#include "picture/metafile/emf_blend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "picture/bitmap/bmp_layout.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/metafile/emf_bitmap.h"
#include "picture/metafile/metafile_dib.h"

namespace heightconv::metafile {
namespace {

constexpr qint64 kTriVertexBytes = 16;
constexpr qint64 kGradientRectBytes = 8;
constexpr qint64 kGradientTriangleBytes = 12;
constexpr qint64 kVertexIndexBytes = 4;

// AlphaBlend reads 32-bit pixels with their alpha.
constexpr std::uint16_t kAlphaBits = 32;
constexpr qint64 kAlphaPixelBytes = 4;

// TriVertex: x, y, then 16-bit Red, Green, Blue and Alpha; the high byte of each channel is the
// 8-bit value. Alpha is not drawn.
GradientVertex ReadVertex(RecordCursor& fields) {
    const QPointF point = fields.PointL();
    const int red = fields.U16() >> 8;
    const int green = fields.U16() >> 8;
    const int blue = fields.U16() >> 8;
    fields.Skip(2);  // Alpha
    return {point, QColor(red, green, blue)};
}

// A 32-bit BI_RGB bitmap with its alpha kept, as AlphaBlend reads it; a null image for any
// other kind. Colours brighter than their alpha would not be premultiplied and are cut down.
QImage PremultipliedDib(QByteArrayView info_bytes, QByteArrayView bits_bytes) {
    const LittleEndian info(info_bytes);
    if (info.U32(0) < kInfoHeader || info.U16(kInfoBitCountAt) != kAlphaBits ||
        info.U32(kInfoCompressionAt) != BI_RGB) {
        return {};
    }
    const qint64 width = info.I32(kInfoWidthAt);
    const qint64 height = info.I32(kInfoHeightAt);
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows == 0 || width * rows > kMaxMetafileDibPixels)
        return {};
    const qint64 stride = DibStride(width, kAlphaBits);
    const LittleEndian bits(bits_bytes);
    bits.Need(0, stride * rows);
    QImage image(static_cast<int>(width), static_cast<int>(rows),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < rows; ++y) {
        // A positive height stores the bottom row first.
        const qint64 stored_row = height > 0 ? rows - 1 - y : y;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < width; ++x) {
            const std::uint32_t pixel = bits.U32(stored_row * stride + x * kAlphaPixelBytes);
            const int alpha = static_cast<int>(pixel >> 24);
            line[x] = qRgba(std::min(qRed(pixel), alpha), std::min(qGreen(pixel), alpha),
                            std::min(qBlue(pixel), alpha), alpha);
        }
    }
    return image;
}

}  // namespace

// Bounds, nVer, nTri, ulMode, then the TriVertex array and the GradientRect or GradientTriangle
// meshes, each made of vertex indices.
void PlayGradientFill(Canvas& canvas, RecordCursor f) {
    f.Skip(kRectLBytes);
    const qint64 vertex_count = f.U32();
    const qint64 mesh_count = f.U32();
    const std::uint32_t mode = f.U32();
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V &&
        mode != GRADIENT_FILL_TRIANGLE) {
        return;
    }
    const bool triangles = mode == GRADIENT_FILL_TRIANGLE;
    const qint64 mesh_bytes = triangles ? kGradientTriangleBytes : kGradientRectBytes;
    // Both arrays must lie inside the record before anything is read or drawn.
    f.Need(vertex_count * kTriVertexBytes);
    f.At(f.Offset() + vertex_count * kTriVertexBytes).Need(mesh_count * mesh_bytes);
    canvas.Charge(vertex_count + mesh_count);

    std::vector<GradientVertex> vertices;
    vertices.reserve(vertex_count);
    for (qint64 i = 0; i < vertex_count; ++i)
        vertices.push_back(ReadVertex(f));
    const auto vertex = [&]() -> const GradientVertex* {
        const std::uint32_t index = f.U32();
        return index < vertices.size() ? &vertices[index] : nullptr;
    };
    for (qint64 i = 0; i < mesh_count; ++i) {
        if (triangles) {
            const GradientVertex* a = vertex();
            const GradientVertex* b = vertex();
            const GradientVertex* c = vertex();
            if (a && b && c)
                canvas.ShadeTriangle(*a, *b, *c);
        } else {
            const GradientVertex* upper_left = vertex();
            const GradientVertex* lower_right = vertex();
            if (upper_left && lower_right)
                canvas.ShadeRect(*upper_left, *lower_right, mode == GRADIENT_FILL_RECT_V);
        }
    }
}

// Bounds, xDest, yDest, cxDest, cyDest, BLENDFUNCTION (BlendOperation, BlendFlags,
// SrcConstantAlpha, AlphaFormat), xSrc, ySrc, XformSrc, BkColorSrc, UsageSrc, offBmiSrc,
// cbBmiSrc, offBitsSrc, cbBitsSrc, cxSrc, cySrc.
void PlayAlphaBlend(Canvas& canvas, RecordCursor f) {
    f.Skip(kRectLBytes);
    const QPointF target_at = f.PointL();
    const QSizeF target_size = f.SizeL();
    const std::uint8_t operation = f.U8();
    f.Skip(1);  // BlendFlags
    const std::uint8_t constant_alpha = f.U8();
    const std::uint8_t alpha_format = f.U8();
    const QPointF source_at = f.PointL();
    f.Skip(kXFormBytes + kColorRefBytes);
    const EmfBitmap bitmap = ReadUsageAndBitmap(f);
    if (operation != AC_SRC_OVER || bitmap.usage != DIB_RGB_COLORS)
        return;
    const QSizeF source_size = f.SizeL();
    const QByteArrayView info = f.At(bitmap.infoAt).Bytes(bitmap.infoBytes);
    const QByteArrayView bits = f.At(bitmap.bitsAt).Bytes(bitmap.bitsBytes);
    if (info.isEmpty())
        return;
    QImage source;
    if (alpha_format & AC_SRC_ALPHA)
        source = PremultipliedDib(info, bits);
    // Without per-pixel alpha, or a bitmap that cannot carry it, the source counts as opaque.
    if (source.isNull())
        source = DecodeDibOrNull(info, bits);
    canvas.DrawBitmap(source, QRectF(source_at, source_size), QRectF(target_at, target_size),
                      constant_alpha / 255.0);
}

}  // namespace heightconv::metafile
