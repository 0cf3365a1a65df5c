// EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW: 8-bit or UTF-16 text with optional character advances.

#include <vector>

#include "picture/metafile/ansi_text.h"
#include "picture/metafile/emf_player.h"

namespace heightconv::metafile {
namespace {

constexpr qint64 kAdvanceBytes = 4;
// With ETO_PDY each advance is a pair of horizontal and vertical distances.
constexpr qint64 kAdvancePairBytes = 8;

}  // namespace

// Bounds, iGraphicsMode, exScale, eyScale, then EmrText: Reference, Chars, offString, Options,
// Rectangle (left out with ETO_NO_RECT) and offDx.
void EmfPlayer::ExtTextOut(RecordCursor f, bool wide) {
    f.Skip(kRectLBytes + 4 + 4 + 4);
    const QPointF reference = f.PointL();
    const qint64 count = f.U32();
    const qint64 string_at = f.U32();
    const std::uint32_t options = f.U32();
    std::optional<QRectF> rect;
    if (!(options & ETO_NO_RECT))
        rect = f.RectL();
    const qint64 dx_at = f.U32();

    RecordCursor string = f.At(string_at);
    QString text;
    if (wide) {
        string.Need(count * 2);
        text.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            text.append(QChar(char16_t{string.U16()}));
    } else {
        text = FromAnsi(string.Bytes(count));
    }
    std::vector<double> advances;
    const qint64 step = options & ETO_PDY ? kAdvancePairBytes : kAdvanceBytes;
    RecordCursor dx = f.At(dx_at);
    if (dx_at != 0 && dx.Has(count * step)) {
        advances.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            advances.push_back(dx.I32());
            dx.Skip(step - kAdvanceBytes);
        }
    }
    canvas_.Text(reference, text, options, rect, advances);
}

}  // namespace heightconv::metafile
