#pragma once

#include "picture/metafile/gdi_objects.h"
#include "picture/metafile/record_cursor.h"

namespace heightconv::metafile {

// How wide the integers of a font record are: 32 bits in an enhanced metafile's LogFont, 16 in a
// Windows metafile's Font object.
enum class FontIntegers { ThirtyTwoBits, SixteenBits };

// The fields both formats' fonts share, from Height to PitchAndFamily: Height, Width,
// Escapement, Orientation and Weight, then a byte each for Italic, Underline, StrikeOut, CharSet,
// OutPrecision, ClipPrecision, Quality and PitchAndFamily. The face name that follows is UTF-16
// in the one format and 8-bit in the other, so each reads its own.
Font ReadFontUpToFaceName(RecordCursor& fields, FontIntegers integers);

}  // namespace heightconv::metafile
