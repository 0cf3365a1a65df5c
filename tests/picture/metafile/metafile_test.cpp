/*
 * Checks RenderMetafile by building small metafiles in memory, rendering them and probing single
 * pixels or regions of the result. An EMF is put together with EmfBuilder and a WMF with
 * WmfBuilder: records are appended in drawing order, then Finish() yields the bytes. As in GDI, a
 * brush, pen or font has an effect only after it is created in a slot and that slot is selected,
 * so the order of the records matters. Fault cases spoil a good file at fixed byte offsets and
 * compare the error message. The last test takes the route through DecodePicture instead.
 */
#include "picture/metafile/metafile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "core/error.h"
#include "picture/metafile/metafile_records.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"
#include "tests/picture/picture_checks.h"
#include "tests/picture/picture_test_support.h"

namespace heightconv {
namespace {

using testing::BmpLayout;
using testing::Bytes;
using testing::ColorRef;
using testing::EmfBuilder;
using testing::EmfFont;
using testing::FaultCase;
using testing::MessageOfRendering;
using testing::Patched;
using testing::Points16;
using testing::StretchDib;
using testing::StretchDibits;
using testing::WmfBuilder;
using testing::WmfFont;
using namespace metafile;

constexpr QRgb kNothing = 0;  // transparent: nothing drawn there
// qRgb sets alpha to 255, so comparing a pixel with one of these colours also demands that it is
// fully opaque.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Stock object handles in an EMF have the top bit set, which does not fit a signed 32-bit value;
// the cast keeps the bit pattern for the record's signed fields.
constexpr std::int32_t kNullPen = static_cast<std::int32_t>(NULL_PEN);

// A builder with a solid brush of `color` in slot 1 and the null pen selected.
EmfBuilder Filling(int width, int height, QRgb color) {
    // The null pen matters: the default black pen would outline the shapes and colour their edge
    // pixels. Slot 1 stays taken, so a test that adds another object must use slot 2 or higher.
    EmfBuilder emf(width, height);
    emf.Record(
        EMR_CREATEBRUSHINDIRECT,
        {1, 0, static_cast<std::int32_t>(ColorRef(qRed(color), qGreen(color), qBlue(color))), 0});
    emf.Record(EMR_SELECTOBJECT, {1});
    emf.Record(EMR_SELECTOBJECT, {kNullPen});
    return emf;
}

// The area has to lie within the image. QRect's right() and bottom() are the last column and row
// inside it, hence the <= in both loops.
bool AnythingDrawnIn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// --- Enhanced metafiles --------------------------------------------------------------------

TEST(EnhancedMetafile, TakesItsSizeFromTheFrameOrElseTheBounds) {
    EXPECT_EQ(RenderMetafile(EmfBuilder(96, 48).Finish()).size(), QSize(96, 48));
    EXPECT_EQ(RenderMetafile(EmfBuilder(200, 100).Finish()).size(), QSize(200, 100));

    EmfBuilder no_frame(1, 1);
    no_frame.frameSet = true;
    no_frame.bounds[2] = 9;  // inclusive: 10 x 5 pixels
    no_frame.bounds[3] = 4;
    EXPECT_EQ(RenderMetafile(no_frame.Finish()).size(), QSize(10, 5));

    // With no frame and empty bounds the result is a null image, not an error.
    EmfBuilder nothing(1, 1);
    nothing.frameSet = true;
    nothing.bounds[0] = 5;  // right of the right edge
    EXPECT_TRUE(RenderMetafile(nothing.Finish()).isNull());

    // The frame is in hundredths of a millimetre, so this asks for a picture 10 km on each side.
    EmfBuilder huge(1, 1);
    huge.frameSet = true;
    huge.frame[2] = 1000000000;
    huge.frame[3] = 1000000000;
    EXPECT_EQ(MessageOfRendering(huge.Finish()), "Metafile is too large");
}

TEST(EnhancedMetafile, DrawsFilledShapesWhereTheyAre) {
    const QImage rectangle =
        RenderMetafile(Filling(96, 48, kRed).Record(EMR_RECTANGLE, {10, 10, 50, 30}).Finish());
    EXPECT_EQ(rectangle.pixel(30, 20), kRed);
    EXPECT_EQ(rectangle.pixel(11, 11), kRed);
    EXPECT_EQ(rectangle.pixel(5, 5), kNothing);
    EXPECT_EQ(rectangle.pixel(60, 20), kNothing);
    EXPECT_EQ(rectangle.pixel(30, 40), kNothing);

    // Both blank samples lie inside the bounding box but outside the curve, so a filled rectangle
    // would fail here. For (2,2): (46/48)² + (22/24)² is about 1.76, and above 1 is outside.
    const QImage ellipse =
        RenderMetafile(Filling(96, 48, kGreen).Record(EMR_ELLIPSE, {0, 0, 96, 48}).Finish());
    EXPECT_EQ(ellipse.pixel(48, 24), kGreen);
    EXPECT_EQ(ellipse.pixel(2, 2), kNothing);
    EXPECT_EQ(ellipse.pixel(93, 45), kNothing);

    // The slanted edge is x + y = 40: (5,5) sums to 10 and is inside, (35,35) sums to 70 and is
    // outside, though still within the bounding box.
    const QImage triangle = RenderMetafile(
        Filling(96, 48, kBlue).Record(EMR_POLYGON16, Points16({0, 0, 40, 0, 0, 40})).Finish());
    EXPECT_EQ(triangle.pixel(5, 5), kBlue);
    EXPECT_EQ(triangle.pixel(35, 35), kNothing);
}

TEST(EnhancedMetafile, StrokesWithTheSelectedPen) {
    EmfBuilder emf(96, 48);
    // The fields are slot, style, width as an x and y pair, and colour. Five pixels centred on y =
    // 20 cover rows 18 to 22, so the sample at row 22 hits the last inked one.
    emf.Record(EMR_CREATEPEN, {1, PS_SOLID, 5, 0, static_cast<std::int32_t>(ColorRef(0, 0, 255))});
    emf.Record(EMR_SELECTOBJECT, {1});
    emf.Record(EMR_POLYLINE16, Points16({10, 20, 80, 20}));
    const QImage image = RenderMetafile(emf.Finish());
    EXPECT_EQ(image.pixel(45, 20), kBlue);
    EXPECT_EQ(image.pixel(45, 22), kBlue);  // five pixels wide
    EXPECT_EQ(image.pixel(45, 30), kNothing);
    EXPECT_EQ(image.pixel(90, 20), kNothing);
}

TEST(EnhancedMetafile, MapsTheWindowOntoTheViewport) {
    EmfBuilder emf = Filling(96, 48, kRed);
    // The mode has to come first, because GDI ignores window and viewport extents in the default
    // mapping mode. Here 1000 x 500 units become 96 x 48 pixels, so the rectangle from (500,250)
    // to (1000,500) fills the lower right quarter, from (48,24).
    emf.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    emf.Record(EMR_SETWINDOWEXTEX, {1000, 500});
    emf.Record(EMR_SETVIEWPORTEXTEX, {96, 48});
    emf.Record(EMR_RECTANGLE, {500, 250, 1000, 500});
    const QImage image = RenderMetafile(emf.Finish());
    EXPECT_EQ(image.pixel(72, 36), kRed);
    EXPECT_EQ(image.pixel(24, 12), kNothing);
    EXPECT_EQ(image.pixel(40, 36), kNothing);
}

TEST(EnhancedMetafile, AppliesTheWorldTransform) {
    EmfBuilder emf = Filling(96, 48, kRed);
    Bytes shift;
    // The order is M11, M12, M21, M22, Dx, Dy: no scaling or rotation, and a shift of 40 to the
    // right. The rectangle at x = 0 to 10 therefore lands at 40 to 50.
    shift.F32(1).F32(0).F32(0).F32(1).F32(40).F32(0);
    emf.Record(EMR_SETWORLDTRANSFORM, shift);
    emf.Record(EMR_RECTANGLE, {0, 0, 10, 10});
    const QImage image = RenderMetafile(emf.Finish());
    EXPECT_EQ(image.pixel(45, 5), kRed);
    EXPECT_EQ(image.pixel(5, 5), kNothing);
}

TEST(EnhancedMetafile, ClipsAndRestoresTheSavedState) {
    EmfBuilder emf = Filling(96, 48, kRed);
    // The state is saved before the clip and the green brush are set, so restoring must undo both.
    // The -1 further down is relative and means the most recently saved state.
    emf.Record(EMR_SAVEDC, Bytes());
    emf.Record(EMR_INTERSECTCLIPRECT, {0, 0, 20, 48});
    emf.Record(EMR_CREATEBRUSHINDIRECT, {2, 0, static_cast<std::int32_t>(ColorRef(0, 255, 0)), 0});
    emf.Record(EMR_SELECTOBJECT, {2});
    emf.Record(EMR_RECTANGLE, {0, 0, 96, 24});  // green, clipped to the left
    emf.Record(EMR_RESTOREDC, {-1});            // red brush, no clip
    emf.Record(EMR_RECTANGLE, {0, 24, 96, 48});
    const QImage image = RenderMetafile(emf.Finish());
    // (30,10) is inside the green rectangle but right of the clip at x = 20. (80,40) is red only
    // if the restore removed that clip as well as the brush.
    EXPECT_EQ(image.pixel(10, 10), kGreen);
    EXPECT_EQ(image.pixel(30, 10), kNothing);
    EXPECT_EQ(image.pixel(10, 40), kRed);
    EXPECT_EQ(image.pixel(80, 40), kRed);
}

TEST(EnhancedMetafile, FillsAPathItRecorded) {
    EmfBuilder emf = Filling(96, 48, kRed);
    emf.Record(EMR_BEGINPATH, Bytes());
    emf.Record(EMR_MOVETOEX, {10, 10});
    emf.Record(EMR_LINETO, {80, 10});
    emf.Record(EMR_LINETO, {80, 40});
    emf.Record(EMR_CLOSEFIGURE, Bytes());
    emf.Record(EMR_ENDPATH, Bytes());
    // Finishes a copy, so that the original can take the fill record afterwards. Up to this point
    // the lines have only been collected into the path, and nothing may show.
    const QImage recorded_only = RenderMetafile(EmfBuilder(emf).Finish());
    EXPECT_FALSE(AnythingDrawnIn(recorded_only, recorded_only.rect()));

    emf.Record(EMR_FILLPATH, Bytes().I32(0).I32(0).I32(0).I32(0));
    const QImage image = RenderMetafile(emf.Finish());
    // Closing the figure adds the edge from (80,40) back to (10,10). At x = 70 that edge is near y
    // = 36, so y = 15 is inside the triangle; at x = 15 it is near y = 12, so y = 35 is outside.
    EXPECT_EQ(image.pixel(70, 15), kRed);
    EXPECT_EQ(image.pixel(15, 35), kNothing);
}

TEST(EnhancedMetafile, StretchesAnEmbeddedBitmap) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0xff0000, 0x0000ff};
    const Bytes payload = StretchDibits(testing::MakeDib(layout), 40, 2, 1, 96, 48);
    const QImage image =
        RenderMetafile(EmfBuilder(96, 48).Record(EMR_STRETCHDIBITS, payload).Finish());
    // Each source pixel is stretched over 48 columns; the samples keep well away from the seam,
    // where colours could blend.
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(70, 20), kBlue);
}

TEST(EnhancedMetafile, WritesText) {
    EmfBuilder emf(96, 48);
    emf.Record(EMR_EXTCREATEFONTINDIRECTW, EmfFont(1, {.height = -30, .weight = 700}));
    emf.Record(EMR_SELECTOBJECT, {1});
    emf.Record(EMR_SETBKMODE, {TRANSPARENT});
    emf.Record(EMR_SETTEXTALIGN, {TA_LEFT | TA_TOP});
    Bytes text;
    text.I32(0).I32(0).I32(0).I32(0).U32(1).F32(1).F32(1);
    // The string offset of 60 counts from the start of the record: 8 bytes of type and size plus
    // the 52 bytes written before the text. ETO_NO_RECT means the 16-byte rectangle is left out;
    // with it, the text would start later.
    text.I32(5).I32(5).U32(2).U32(60).U32(ETO_NO_RECT).U32(0);  // no advances
    text.U16('H').U16('H');
    emf.Record(EMR_EXTTEXTOUTW, text);
    const QImage image = RenderMetafile(emf.Finish());
    // Glyph shapes depend on the installed fonts, so only regions are checked: some ink near the
    // reference point, none far to the right and none above the top-aligned text.
    EXPECT_TRUE(AnythingDrawnIn(image, QRect(5, 5, 50, 35)));
    EXPECT_FALSE(AnythingDrawnIn(image, QRect(70, 0, 26, 48)));
    EXPECT_FALSE(AnythingDrawnIn(image, QRect(0, 0, 96, 4)));
}

TEST(EnhancedMetafile, SkipsARecordTooShortForItsContentAndGoesOn) {
    EmfBuilder emf = Filling(96, 48, kRed);
    Bytes claims_more;
    // Claims 1000 points but holds one. The record's own size is still right, so the next record
    // can be found and drawn; a wrong record size ends the rendering with an error, as the fault
    // cases below show.
    claims_more.I32(0).I32(0).I32(0).I32(0).U32(1000).I16(0).I16(0);
    emf.Record(EMR_POLYGON16, claims_more);
    emf.Record(EMR_RECTANGLE, {10, 10, 20, 20});
    const QImage image = RenderMetafile(emf.Finish());
    EXPECT_EQ(image.pixel(15, 15), kRed);
    EXPECT_EQ(image.pixel(50, 5), kNothing);
}

TEST(EnhancedMetafile, EachFaultGetsItsMessage) {
    // The header takes 88 bytes, so the first record starts at 88 and its size field is at 92. The
    // header's own size is at 4 and the signature at 40. Record sizes must be multiples of four,
    // which rules out 25.
    const QByteArray good = EmfBuilder(96, 48).Record(EMR_RECTANGLE, {1, 1, 5, 5}).Finish();
    const FaultCase cases[] = {
        {"two bytes", good.first(2), "Stream read error"},
        {"header cut", good.first(50), "Stream read error"},
        {"not a metafile", QByteArray(100, 'x'), "Metafile is not valid"},
        {"wrong signature", Patched(good, 40, 0x20202020), "Metafile is not valid"},
        {"header size 80", Patched(good, 4, 80), "Metafile is not valid"},
        {"shorter than it says", good.chopped(4), "Stream read error"},
        {"record of size 0", Patched(good, 88 + 4, 0), "Metafile is not valid"},
        {"record of size 25", Patched(good, 88 + 4, 25), "Metafile is not valid"},
        {"record past the end", Patched(good, 88 + 4, 0x1000), "Metafile is not valid"},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(MessageOfRendering(c.bytes), c.message) << c.name;
}

TEST(EnhancedMetafile, RefusesMoreDrawingThanItMayCost) {
    // Filling the largest picture over and over soon uses up the drawing allowance.
    EmfBuilder emf = Filling(4096, 4096, kRed);
    // One fill covers 4096 x 4096, about 16.8 million pixels, and a hundred come to about 1.7
    // billion. The file stays tiny, so it is the work that is limited here, not the input size.
    for (int i = 0; i < 100; ++i)
        emf.Record(EMR_RECTANGLE, {0, 0, 4096, 4096});
    EXPECT_EQ(MessageOfRendering(emf.Finish()), "Metafile is too complex");
}

// --- Placeable Windows metafiles -----------------------------------------------------------

void AddBrush(WmfBuilder& wmf, QRgb color) {
    // WMF parameters are 16-bit words, so the colour is split with its low word first: blue,
    // 0xff0000, becomes 0 and 0xff. The record names no slot; the object takes the lowest free
    // one, so callers must count their creations.
    const std::uint32_t ref = ColorRef(qRed(color), qGreen(color), qBlue(color));
    wmf.Record(META_CREATEBRUSHINDIRECT,
               {0, static_cast<int>(ref & 0xffff), static_cast<int>(ref >> 16), 0});
}

void AddNullPen(WmfBuilder& wmf) {
    wmf.Record(META_CREATEPENINDIRECT, {PS_NULL, 0, 0, 0, 0});
}

TEST(PlaceableMetafile, TakesItsSizeFromTheBoundingBox) {
    // Pixels are box units divided by units per inch, times 96: 1440 / 1440 gives 96 and 720 /
    // 1440 gives 48. A box without width gives a null image, while 30000 inches a side is refused.
    EXPECT_EQ(RenderMetafile(WmfBuilder(1440, 720, 1440).Finish()).size(), QSize(96, 48));
    EXPECT_EQ(RenderMetafile(WmfBuilder(254, 127, 254).Finish()).size(), QSize(96, 48));
    EXPECT_TRUE(RenderMetafile(WmfBuilder(0, 720, 1440).Finish()).isNull());
    EXPECT_EQ(MessageOfRendering(WmfBuilder(30000, 30000, 1).Finish()), "Metafile is too large");
}

TEST(PlaceableMetafile, DrawsInTheBoundingBoxUnitsUntilItSetsItsOwnWindow) {
    // At 1440 units to 96 pixels, 15 units make one pixel, so the rectangle below covers x = 10 to
    // 50 and y = 10 to 30.
    WmfBuilder twips(1440, 720, 1440);
    AddBrush(twips, kRed);
    twips.Record(META_SELECTOBJECT, {0});
    AddNullPen(twips);
    twips.Record(META_SELECTOBJECT, {1});
    twips.Record(META_RECTANGLE, {450, 750, 150, 150});  // bottom, right, top, left
    const QImage image = RenderMetafile(twips.Finish());
    EXPECT_EQ(image.pixel(30, 20), kRed);
    EXPECT_EQ(image.pixel(5, 5), kNothing);
    EXPECT_EQ(image.pixel(60, 20), kNothing);

    WmfBuilder own(1440, 720, 1440);
    own.Record(META_SETWINDOWORG, {0, 0});
    // From here one unit is one pixel. The picture keeps the size its bounding box gave it, and
    // the ellipse fills it.
    own.Record(META_SETWINDOWEXT, {48, 96});  // y, x
    AddBrush(own, kGreen);
    own.Record(META_SELECTOBJECT, {0});
    AddNullPen(own);
    own.Record(META_SELECTOBJECT, {1});
    own.Record(META_ELLIPSE, {48, 96, 0, 0});
    const QImage ellipse = RenderMetafile(own.Finish());
    EXPECT_EQ(ellipse.pixel(48, 24), kGreen);
    EXPECT_EQ(ellipse.pixel(2, 2), kNothing);
}

TEST(PlaceableMetafile, ReusesTheLowestFreeObjectSlot) {
    WmfBuilder wmf(96, 48, 96);
    AddBrush(wmf, kRed);  // slot 0
    AddNullPen(wmf);      // slot 1
    wmf.Record(META_SELECTOBJECT, {1});
    // The red brush was never selected, so its slot can be freed at once. If the green brush went
    // to slot 2 instead, selecting slot 0 would not pick it and the sample would not be green.
    wmf.Record(META_DELETEOBJECT, {0});
    AddBrush(wmf, kGreen);  // slot 0 again
    wmf.Record(META_SELECTOBJECT, {0});
    wmf.Record(META_RECTANGLE, {40, 40, 10, 10});
    EXPECT_EQ(RenderMetafile(wmf.Finish()).pixel(20, 20), kGreen);
}

TEST(PlaceableMetafile, StretchesAnEmbeddedBitmap) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0xff0000, 0x0000ff};
    WmfBuilder wmf(96, 48, 96);
    wmf.Record(META_STRETCHDIB, StretchDib(testing::MakeDib(layout), 2, 1, 96, 48));
    const QImage image = RenderMetafile(wmf.Finish());
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(70, 20), kBlue);
}

TEST(PlaceableMetafile, WritesText) {
    WmfBuilder wmf(96, 48, 96);
    wmf.Record(META_CREATEFONTINDIRECT, WmfFont({.height = -30, .weight = 700}));
    wmf.Record(META_SELECTOBJECT, {0});
    wmf.Record(META_SETBKMODE, {TRANSPARENT});
    Bytes text;
    // WMF text is padded to whole 16-bit words; two characters fill one word exactly, so no
    // padding byte is needed. The default alignment puts (5,5) at the top left of the text.
    text.I16(2).Raw("HH").I16(5).I16(5);  // length, text, y, x
    wmf.Record(META_TEXTOUT, text);
    const QImage image = RenderMetafile(wmf.Finish());
    EXPECT_TRUE(AnythingDrawnIn(image, QRect(5, 5, 50, 35)));
    EXPECT_FALSE(AnythingDrawnIn(image, QRect(70, 0, 26, 48)));
}

TEST(PlaceableMetafile, EachFaultGetsItsMessage) {
    const QByteArray good =
        WmfBuilder(96, 48, 96).Record(META_RECTANGLE, {40, 40, 10, 10}).Finish();
    // The placeable header takes 22 bytes, with units per inch at 14; the standard header follows,
    // and the first record starts at 40. Record sizes count 16-bit words and include the
    // three-word record head, so 2 is too small. Unlike in an EMF, a record running past the end
    // is reported as a read error.
    const FaultCase cases[] = {
        {"without the placeable header", good.sliced(22), "Metafile is not valid"},
        {"cut in the header", good.first(30), "Stream read error"},
        {"no units per inch", Patched(good, 14, 0, 2), "Metafile is not valid"},
        {"header type 3", Patched(good, 22, 3, 2), "Metafile is not valid"},
        {"header of 10 words", Patched(good, 24, 10, 2), "Metafile is not valid"},
        {"record of 2 words", Patched(good, 40, 2, 4), "Metafile is not valid"},
        {"record past the end", Patched(good, 40, 0x100, 4), "Stream read error"},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(MessageOfRendering(c.bytes), c.message) << c.name;
}

// --- Through DecodePicture -----------------------------------------------------------------

TEST(Metafile, DecodesAsAMetafilePicture) {
    const Picture picture =
        DecodePicture(Filling(96, 48, kRed).Record(EMR_RECTANGLE, {0, 0, 96, 48}).Finish(),
                      PictureFormat::Metafile);
    EXPECT_EQ(picture.GetKind(), Picture::Kind::Metafile);
    EXPECT_EQ(picture.Image().pixel(50, 20), kRed);
}

}  // namespace
}  // namespace heightconv
