/*
 * Reads fields strictly in stored order through the caller's cursor, leaving it just past
 * PitchAndFamily, where the caller reads the face name.
 */
#include "picture/metafile/font_fields.h"

namespace heightconv::metafile {

Font ReadFontUpToFaceName(RecordCursor& f, FontIntegers integers) {
    const auto integer = [&]() -> int {
        return integers == FontIntegers::ThirtyTwoBits ? f.I32() : f.I16();
    };
    Font font;
    font.height = integer();
    // Read and dropped, since skipping it would shift the later fields.
    integer();  // Width
    font.escapement = integer();
    integer();  // Orientation
    font.weight = integer();
    font.italic = f.U8() != 0;
    font.underline = f.U8() != 0;
    font.strikeOut = f.U8() != 0;
    f.Skip(4);  // CharSet, OutPrecision, ClipPrecision, Quality
    font.pitchAndFamily = f.U8();
    return font;
}

}  // namespace heightconv::metafile
