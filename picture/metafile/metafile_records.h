#pragma once

#include <cstdint>

// The numbers the enhanced (MS-EMF) and Windows (MS-WMF) metafile formats give names to, under
// those names, so that a record can be read side by side with the format documents. Short
// enumerations are whole; of the record types, only those the renderer plays are listed.
// The enumerations look alike because each is a table of names and values. The numbers of the
// bitmaps records embed are the bitmap decoder's (picture/bitmap/bmp_layout.h).
namespace heightconv::metafile {

// MS-EMF 2.1.1 RecordType.
enum EmfRecordType : std::uint32_t {
    EMR_HEADER = 0x01,
    EMR_POLYBEZIER = 0x02,
    EMR_POLYGON = 0x03,
    EMR_POLYLINE = 0x04,
    EMR_POLYBEZIERTO = 0x05,
    EMR_POLYLINETO = 0x06,
    EMR_POLYPOLYLINE = 0x07,
    EMR_POLYPOLYGON = 0x08,
    EMR_SETWINDOWEXTEX = 0x09,
    EMR_SETWINDOWORGEX = 0x0A,
    EMR_SETVIEWPORTEXTEX = 0x0B,
    EMR_SETVIEWPORTORGEX = 0x0C,
    EMR_EOF = 0x0E,
    EMR_SETPIXELV = 0x0F,
    EMR_SETMAPMODE = 0x11,
    EMR_SETBKMODE = 0x12,
    EMR_SETPOLYFILLMODE = 0x13,
    EMR_SETTEXTALIGN = 0x16,
    EMR_SETTEXTCOLOR = 0x18,
    EMR_SETBKCOLOR = 0x19,
    EMR_MOVETOEX = 0x1B,
    EMR_EXCLUDECLIPRECT = 0x1D,
    EMR_INTERSECTCLIPRECT = 0x1E,
    EMR_SCALEVIEWPORTEXTEX = 0x1F,
    EMR_SCALEWINDOWEXTEX = 0x20,
    EMR_SAVEDC = 0x21,
    EMR_RESTOREDC = 0x22,
    EMR_SETWORLDTRANSFORM = 0x23,
    EMR_MODIFYWORLDTRANSFORM = 0x24,
    EMR_SELECTOBJECT = 0x25,
    EMR_CREATEPEN = 0x26,
    EMR_CREATEBRUSHINDIRECT = 0x27,
    EMR_DELETEOBJECT = 0x28,
    EMR_ANGLEARC = 0x29,
    EMR_ELLIPSE = 0x2A,
    EMR_RECTANGLE = 0x2B,
    EMR_ROUNDRECT = 0x2C,
    EMR_ARC = 0x2D,
    EMR_CHORD = 0x2E,
    EMR_PIE = 0x2F,
    EMR_LINETO = 0x36,
    EMR_ARCTO = 0x37,
    EMR_POLYDRAW = 0x38,
    EMR_SETARCDIRECTION = 0x39,
    EMR_BEGINPATH = 0x3B,
    EMR_ENDPATH = 0x3C,
    EMR_CLOSEFIGURE = 0x3D,
    EMR_FILLPATH = 0x3E,
    EMR_STROKEANDFILLPATH = 0x3F,
    EMR_STROKEPATH = 0x40,
    EMR_SELECTCLIPPATH = 0x43,
    EMR_ABORTPATH = 0x44,
    EMR_FILLRGN = 0x47,
    EMR_PAINTRGN = 0x4A,
    EMR_EXTSELECTCLIPRGN = 0x4B,
    EMR_BITBLT = 0x4C,
    EMR_STRETCHBLT = 0x4D,
    EMR_SETDIBITSTODEVICE = 0x50,
    EMR_STRETCHDIBITS = 0x51,
    EMR_EXTCREATEFONTINDIRECTW = 0x52,
    EMR_EXTTEXTOUTA = 0x53,
    EMR_EXTTEXTOUTW = 0x54,
    EMR_POLYBEZIER16 = 0x55,
    EMR_POLYGON16 = 0x56,
    EMR_POLYLINE16 = 0x57,
    EMR_POLYBEZIERTO16 = 0x58,
    EMR_POLYLINETO16 = 0x59,
    EMR_POLYPOLYLINE16 = 0x5A,
    EMR_POLYPOLYGON16 = 0x5B,
    EMR_POLYDRAW16 = 0x5C,
    EMR_CREATEMONOBRUSH = 0x5D,
    EMR_CREATEDIBPATTERNBRUSHPT = 0x5E,
    EMR_EXTCREATEPEN = 0x5F,
    EMR_ALPHABLEND = 0x72,
    EMR_GRADIENTFILL = 0x76,
};

// MS-EMF 2.1.14 FormatSignature: the header's RecordSignature, " EMF".
inline constexpr std::uint32_t ENHMETA_SIGNATURE = 0x464D4520;

// MS-WMF 2.1.1.1 RecordType. The high byte of most functions is their count of parameter words.
enum WmfRecordType : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

// MS-WMF 2.3.2.3 META_PLACEABLE: the Key its header starts with.
inline constexpr std::uint32_t META_PLACEABLE_KEY = 0x9AC6CDD7;

// MS-WMF 2.1.1.18 MetafileType.
enum WmfMetafileType : std::uint16_t {
    MEMORYMETAFILE = 0x0001,
    DISKMETAFILE = 0x0002,
};

// MS-EMF 2.1.31 StockObject. Object indices with the top bit set name these.
enum StockObject : std::uint32_t {
    WHITE_BRUSH = 0x80000000,
    LTGRAY_BRUSH = 0x80000001,
    GRAY_BRUSH = 0x80000002,
    DKGRAY_BRUSH = 0x80000003,
    BLACK_BRUSH = 0x80000004,
    NULL_BRUSH = 0x80000005,
    WHITE_PEN = 0x80000006,
    BLACK_PEN = 0x80000007,
    NULL_PEN = 0x80000008,
    OEM_FIXED_FONT = 0x8000000A,
    ANSI_FIXED_FONT = 0x8000000B,
    ANSI_VAR_FONT = 0x8000000C,
    SYSTEM_FONT = 0x8000000D,
    DEVICE_DEFAULT_FONT = 0x8000000E,
    DEFAULT_PALETTE = 0x8000000F,
    SYSTEM_FIXED_FONT = 0x80000010,
    DEFAULT_GUI_FONT = 0x80000011,
    DC_BRUSH = 0x80000012,
    DC_PEN = 0x80000013,
};
inline constexpr std::uint32_t kStockObjectBit = 0x80000000;

// MS-EMF 2.1.21 MapMode (MS-WMF 2.1.1.16 has the same values).
enum MapMode : int {
    MM_TEXT = 0x01,
    MM_LOMETRIC = 0x02,
    MM_HIMETRIC = 0x03,
    MM_LOENGLISH = 0x04,
    MM_HIENGLISH = 0x05,
    MM_TWIPS = 0x06,
    MM_ISOTROPIC = 0x07,
    MM_ANISOTROPIC = 0x08,
};

// MS-EMF 2.1.24 ModifyWorldTransformMode.
enum ModifyWorldTransformMode : std::uint32_t {
    MWT_IDENTITY = 0x01,
    MWT_LEFTMULTIPLY = 0x02,
    MWT_RIGHTMULTIPLY = 0x03,
    MWT_SET = 0x04,
};

// MS-EMF 2.1.25 PenStyle (MS-WMF 2.1.1.23 has the same values without PS_GEOMETRIC): a line
// style, an end cap, a join and a pen type, one from each group.
enum PenStyle : std::uint32_t {
    PS_COSMETIC = 0x00000000,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_JOIN_ROUND = 0x00000000,
    PS_SOLID = 0x00000000,
    PS_DASH = 0x00000001,
    PS_DOT = 0x00000002,
    PS_DASHDOT = 0x00000003,
    PS_DASHDOTDOT = 0x00000004,
    PS_NULL = 0x00000005,
    PS_INSIDEFRAME = 0x00000006,
    PS_USERSTYLE = 0x00000007,
    PS_ALTERNATE = 0x00000008,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_GEOMETRIC = 0x00010000,
};
// Where each group of PenStyle lies.
inline constexpr std::uint32_t kPenLineStyleBits = 0x0000000F;
inline constexpr std::uint32_t kPenEndCapBits = 0x00000F00;
inline constexpr std::uint32_t kPenJoinBits = 0x0000F000;
// Line style, end cap and join: what a pen keeps of an extended pen's style.
inline constexpr std::uint32_t kPenStyleWithoutTypeBits = 0x0000FFFF;

// MS-WMF 2.1.1.4 BrushStyle.
enum BrushStyle : std::uint32_t {
    BS_SOLID = 0x0000,
    BS_NULL = 0x0001,
    BS_HATCHED = 0x0002,
    BS_PATTERN = 0x0003,
    BS_DIBPATTERNPT = 0x0006,
};

// MS-EMF 2.1.17 HatchStyle (MS-WMF 2.1.1.12 has the same values).
enum HatchStyle : std::uint32_t {
    HS_HORIZONTAL = 0x0000,
    HS_VERTICAL = 0x0001,
    HS_FDIAGONAL = 0x0002,
    HS_BDIAGONAL = 0x0003,
    HS_CROSS = 0x0004,
    HS_DIAGCROSS = 0x0005,
};

// MS-EMF 2.1.4 BackgroundMode (MS-WMF 2.1.1.20 MixMode has the same values).
enum BackgroundMode : std::uint32_t {
    TRANSPARENT = 0x0001,
    OPAQUE = 0x0002,
};

// MS-EMF 2.1.27 PolygonFillMode (MS-WMF 2.1.1.25 PolyFillMode has the same values).
enum PolygonFillMode : std::uint32_t {
    ALTERNATE = 0x01,
    WINDING = 0x02,
};

// MS-EMF 2.1.2 ArcDirection.
enum ArcDirection : std::uint32_t {
    AD_COUNTERCLOCKWISE = 0x00000001,
    AD_CLOCKWISE = 0x00000002,
};

// MS-WMF 2.1.2.3 TextAlignmentMode, which the enhanced format uses too. TA_CENTER and
// TA_BASELINE are also the masks of the horizontal and the vertical choice.
enum TextAlignmentMode : std::uint32_t {
    TA_NOUPDATECP = 0x0000,
    TA_LEFT = 0x0000,
    TA_TOP = 0x0000,
    TA_UPDATECP = 0x0001,
    TA_RIGHT = 0x0002,
    TA_CENTER = 0x0006,
    TA_BOTTOM = 0x0008,
    TA_BASELINE = 0x0018,
};

// MS-EMF 2.1.11 ExtTextOutOptions (MS-WMF 2.1.2.2 has the first two).
enum ExtTextOutOptions : std::uint32_t {
    ETO_OPAQUE = 0x00000002,
    ETO_CLIPPED = 0x00000004,
    ETO_NO_RECT = 0x00000100,
    ETO_PDY = 0x00002000,
};

// MS-EMF 2.1.29 RegionMode.
enum RegionMode : std::uint32_t {
    RGN_AND = 0x01,
    RGN_OR = 0x02,
    RGN_XOR = 0x03,
    RGN_DIFF = 0x04,
    RGN_COPY = 0x05,
};

// MS-EMF 2.1.26 Point: what an EMR_POLYDRAW point type byte says.
enum PointType : std::uint8_t {
    PT_CLOSEFIGURE = 0x01,
    PT_LINETO = 0x02,
    PT_BEZIERTO = 0x04,
    PT_MOVETO = 0x06,
};

// MS-EMF 2.1.15 GradientFill.
enum GradientFill : std::uint32_t {
    GRADIENT_FILL_RECT_H = 0x00000000,
    GRADIENT_FILL_RECT_V = 0x00000001,
    GRADIENT_FILL_TRIANGLE = 0x00000002,
};

// MS-EMF 2.3.1.1 EMR_ALPHABLEND, its BLENDFUNCTION: BlendOperation and AlphaFormat.
enum BlendFunction : std::uint8_t {
    AC_SRC_OVER = 0x00,
    AC_SRC_ALPHA = 0x01,
};

// MS-EMF 2.1.9 DIBColors (MS-WMF 2.1.1.6 ColorUsage has the same values).
enum DibColors : std::uint32_t {
    DIB_RGB_COLORS = 0x00,
    DIB_PAL_COLORS = 0x01,
};

// MS-WMF 2.1.1.31 TernaryRasterOperation.
enum TernaryRasterOperation : std::uint32_t {
    BLACKNESS = 0x00000042,
    SRCCOPY = 0x00CC0020,
    PATCOPY = 0x00F00021,
    WHITENESS = 0x00FF0062,
};

// MS-WMF 2.1.1.8 FamilyFont, as the high nibble of a LOGFONT's PitchAndFamily holds it.
enum FamilyFont : std::uint8_t {
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x01,
    FF_SWISS = 0x02,
    FF_MODERN = 0x03,
};
inline constexpr unsigned kFamilyFontShift = 4;

}  // namespace heightconv::metafile
