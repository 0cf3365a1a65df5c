#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <cstdint>

#include "picture/bitmap/picture_bytes.h"

// Reads the fields of a metafile record one after the other, in the order the format documents
// list them. Every read is checked against the end of the record and throws ReadPastEnd past it.
namespace heightconv::metafile {

class RecordCursor {
  public:
    // The fields of `record` from byte `offset` on.
    explicit RecordCursor(QByteArrayView record, qint64 offset = 0)
        : record_(record), offset_(offset) {}

    qint64 Offset() const { return offset_; }
    // Bytes left after the cursor; negative once it has been skipped past the end.
    qint64 Remaining() const { return record_.Size() - offset_; }
    bool Has(qint64 bytes) const { return record_.Has(offset_, bytes); }
    // Throws ReadPastEnd unless `bytes` more are there.
    void Need(qint64 bytes) const { record_.Need(offset_, bytes); }
    // A cursor at `offset` from the start of the record, for fields an offset field points to.
    RecordCursor At(qint64 offset) const { return RecordCursor(record_.Bytes(), offset); }

    // Moves on without reading; a read after that is what fails if the record is too short.
    void Skip(qint64 bytes) { offset_ += bytes; }

    std::uint8_t U8() { return Advance(1, record_.U8(offset_)); }
    std::uint16_t U16() { return Advance(2, record_.U16(offset_)); }
    std::int16_t I16() { return Advance(2, record_.I16(offset_)); }
    std::uint32_t U32() { return Advance(4, record_.U32(offset_)); }
    std::int32_t I32() { return Advance(4, record_.I32(offset_)); }
    float F32() { return Advance(4, record_.F32(offset_)); }
    QByteArrayView Bytes(qint64 count) { return Advance(count, record_.Slice(offset_, count)); }
    // All bytes from the cursor to the end of the record.
    QByteArrayView Rest() { return Bytes(Remaining()); }

    // MS-WMF 2.2.2.15 PointL: x, then y, 32 bits each.
    QPointF PointL() {
        const std::int32_t x = I32();
        const std::int32_t y = I32();
        return {double(x), double(y)};
    }
    // MS-WMF 2.2.2.16 PointS: x, then y, 16 bits each.
    QPointF PointS() {
        const std::int16_t x = I16();
        const std::int16_t y = I16();
        return {double(x), double(y)};
    }
    // MS-WMF 2.2.2.19 RectL: left, top, right, bottom.
    QRectF RectL() {
        const QPointF top_left = PointL();
        const QPointF bottom_right = PointL();
        return QRectF(top_left, bottom_right);
    }
    // MS-WMF 2.2.2.22 SizeL: cx, then cy.
    QSizeF SizeL() {
        const std::int32_t cx = I32();
        const std::int32_t cy = I32();
        return {double(cx), double(cy)};
    }
    // MS-EMF 2.2.28 XForm: M11, M12, M21, M22, Dx, Dy.
    QTransform XForm() {
        float m[6];
        for (float& value : m)
            value = F32();
        return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    // MS-WMF 2.2.2.8 ColorRef: red, green, blue and a reserved byte; the palette flags in the top
    // byte are ignored.
    QColor ColorRef();

  private:
    template <typename Value>
    Value Advance(qint64 bytes, Value value) {
        offset_ += bytes;
        return value;
    }

    LittleEndian record_;
    qint64 offset_;
};

// A COLORREF: 0x00BBGGRR, the top byte's palette flags ignored.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(value & 0xff, value >> 8 & 0xff, value >> 16 & 0xff);
}

inline QColor RecordCursor::ColorRef() {
    return metafile::ColorRef(U32());
}

// Fixed sizes of fields the players step over.
inline constexpr qint64 kRectLBytes = 16;
inline constexpr qint64 kXFormBytes = 24;
inline constexpr qint64 kColorRefBytes = 4;
inline constexpr qint64 kPointLBytes = 8;
inline constexpr qint64 kPointSBytes = 4;

}  // namespace heightconv::metafile
