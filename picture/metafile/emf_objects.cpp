// EMF records that create pens, brushes and fonts in the slot they name.

#include <algorithm>

#include "picture/metafile/emf_bitmap.h"
#include "picture/metafile/emf_player.h"
#include "picture/metafile/font_fields.h"

namespace heightconv::metafile {
namespace {

// Windows refuses pens with more style entries; such a pen draws solid here.
constexpr qint64 kMaxStyleEntries = 16;
constexpr qint64 kStyleEntryBytes = 4;
// LOGFONTW's FaceName: 32 UTF-16 units at most, older writers may cut it short.
constexpr int kFaceNameUnits = 32;

}  // namespace

// EMR_CREATEPEN: ihPen, then LogPen: PenStyle, Width (a PointL whose y is unused), ColorRef.
void EmfPlayer::CreatePen(RecordCursor f) {
    const std::uint32_t index = f.U32();
    const std::uint32_t style = f.U32();
    const std::int32_t width = f.I32();
    f.Skip(4);  // Width.y
    const QColor color = f.ColorRef();
    canvas_.Objects().Store(index, Pen{style, double(width), width == 0, color, {}});
}

// EMR_EXTCREATEPEN: ihPen, offBmi, cbBmi, offBits, cbBits, then LogPenEx: PenStyle, Width,
// BrushStyle, ColorRef, BrushHatch, NumStyleEntries and the StyleEntry array.
void EmfPlayer::ExtCreatePen(RecordCursor f) {
    const std::uint32_t index = f.U32();
    f.Skip(16);  // the brush bitmap, unused
    std::uint32_t style = f.U32();
    const std::uint32_t width = f.U32();
    if (f.U32() == BS_NULL)
        style = PS_NULL;
    const QColor color = f.ColorRef();
    Pen pen{style & kPenStyleWithoutTypeBits,
            double(width),
            !(style & PS_GEOMETRIC) || width == 0,
            color,
            {}};
    if ((style & kPenLineStyleBits) == PS_USERSTYLE) {
        f.Skip(4);  // BrushHatch
        const qint64 entries = f.U32();
        if (entries <= kMaxStyleEntries && f.Has(entries * kStyleEntryBytes)) {
            for (qint64 i = 0; i < entries; ++i)
                pen.dashes.push_back(f.U32());
        }
    }
    canvas_.Objects().Store(index, std::move(pen));
}

// EMR_CREATEBRUSHINDIRECT: ihBrush, then LogBrush: BrushStyle, Color, BrushHatch.
void EmfPlayer::CreateBrushIndirect(RecordCursor f) {
    const std::uint32_t index = f.U32();
    const std::uint32_t style = f.U32();
    const QColor color = f.ColorRef();
    const std::uint32_t hatch = f.U32();
    canvas_.Objects().Store(index, Brush{KeptBrushStyle(style), color, hatch, {}});
}

// EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT: ihBrush, Usage, offBmi, cbBmi, offBits,
// cbBits.
void EmfPlayer::CreatePatternBrush(RecordCursor f) {
    const std::uint32_t index = f.U32();
    const QImage pattern = DecodeBitmap(f, ReadUsageAndBitmap(f));
    canvas_.Objects().Store(index, PatternBrush(pattern));
}

// EMR_EXTCREATEFONTINDIRECTW: ihFont, then LogFont: the fields up to PitchAndFamily and the
// FaceName.
void EmfPlayer::ExtCreateFontIndirectW(RecordCursor f) {
    const std::uint32_t index = f.U32();
    Font font = ReadFontUpToFaceName(f, FontIntegers::ThirtyTwoBits);
    for (int i = 0; i < kFaceNameUnits && f.Remaining() >= 2; ++i) {
        const char16_t unit = f.U16();
        if (unit == 0)
            break;
        font.face.append(QChar(unit));
    }
    canvas_.Objects().Store(index, font);
}

}  // namespace heightconv::metafile
