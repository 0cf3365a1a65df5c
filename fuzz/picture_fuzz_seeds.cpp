// Writes a seed corpus for picture_fuzzer: small files of each format built the way the tests
// build them, each behind the byte that selects its extension.

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "picture_test_support.h"

namespace {

using namespace heightconv::metafile;
using namespace heightconv::testing;

// These values are the first byte of the seeds and have to agree with what the fuzzer reads there.
// A changed number would send a picture to another format's reader.
enum Selector : char { BmpSelector = 0, IcoSelector = 1, EmfSelector = 2, WmfSelector = 3 };

// Ends the whole program when the file cannot be opened, so the callers have no result to check.
void Write(const QDir& dir, const QString& name, Selector selector, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    // The selector comes before the picture's own first byte, so a seed does not open as a picture
    // under its extension until that byte is taken off.
    file.write(QByteArray(1, selector) + bytes);
}

// A half transparent picture (alpha 128), for the icon that holds a PNG instead of a bitmap.
QByteArray Png() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(12, 5, 200, 128));
    return PngBytes(image);
}

// The first three bitmaps share one layout, and a field set for one stays for the next. The 32-bit
// case relies on this for its size, pixels and bit-field compression, so reordering the cases
// changes the files.
void Bitmaps(const QDir& dir) {
    BmpLayout layout;
    layout.width = 5;
    layout.height = 3;
    // Fifteen pixels for 5 by 3. At 24 bits a row has 15 bytes and is padded to 16, so a reader
    // has to skip the padding.
    layout.pixels = std::vector<std::uint32_t>(15, 0x0c05c8);
    Write(dir, "rgb24.bmp", BmpSelector, MakeBmp(layout));
    layout.bits = 16;
    layout.compression = kBiBitFields;
    // Five, six and five bits for red, green and blue.
    layout.masks = {0xf800, 0x07e0, 0x001f};
    Write(dir, "rgb16.bmp", BmpSelector, MakeBmp(layout));
    layout.bits = 32;
    // The 124-byte header has room for the masks itself, including the fourth one for alpha.
    layout.headerSize = 124;
    layout.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
    Write(dir, "rgba32.bmp", BmpSelector, MakeBmp(layout));
    const std::vector<QRgb> four = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                    qRgb(9, 9, 9)};
    // The length is passed because the data contains zero bytes, which would end a plain C string
    // early.
    Write(dir, "rle8.bmp", BmpSelector,
          MakeBmp(RunLengthLayout(
              3, 2, 8, four,
              QByteArray("\x03\x01\x00\x00\x00\x03\x02\x00\x03\x00\x00\x02\x01\x00\x00\x01", 16))));
    Write(dir, "rle4.bmp", BmpSelector,
          MakeBmp(RunLengthLayout(3, 2, 4, four,
                                  QByteArray("\x03\x11\x00\x00\x00\x03\x20\x30\x00\x01", 10))));
    // A fresh layout, so that no masks or compression carry over. The 12-byte header is the oldest
    // form, and 4 bits per pixel go with 16 colours.
    BmpLayout core;
    core.width = 3;
    core.height = 1;
    core.bits = 4;
    core.headerSize = 12;
    core.palette = std::vector<QRgb>(16, qRgb(1, 2, 3));
    core.pixels = {1, 2, 3};
    Write(dir, "core.bmp", BmpSelector, MakeBmp(core));
}

// An 8-bit icon image whose colour table is shorter than its indices reach.
QByteArray PaletteIconDib() {
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    Bytes out;
    // The header gives twice the height, 6 for 3 rows, because an icon's bitmap counts the colour
    // rows and the mask rows together. The 3 near the end is the number of colours in the table.
    out.U32(40).I32(kWidth).I32(2 * kHeight).U16(1).U16(8).U32(0).U32(0).Zeros(8).U32(3).U32(0);
    out.U32(0x0000ff).U32(0x00ff00).U32(0xff0000);
    // Five pixels of one byte are padded to 8 bytes a row. The second byte is already 37, far past
    // the three colours.
    for (int i = 0; i < kHeight * 8; ++i)
        out.U8(i * 37);      // colour rows of 8 bytes, indices up to 255
    // A mask row has 5 bits, padded to 4 bytes.
    out.Zeros(4 * kHeight);  // mask: all opaque
    return out.Data();
}

void Icons(const QDir& dir) {
    // The last pixel is 0, which has no alpha, while qRgb makes the other three opaque.
    const QByteArray dib = IconDib(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0});
    // The same image twice, so that the icon's directory has more than one entry to choose from.
    Write(dir, "dib.ico", IcoSelector, MakeIcon({dib, dib}));
    Write(dir, "palette.ico", IcoSelector, MakeIcon({PaletteIconDib()}));
    Write(dir, "png.ico", IcoSelector, MakeIcon({Png()}));
}

void Enhanced(const QDir& dir) {
    EmfBuilder shapes(64, 48);
    // The first number is the object's index in the handle table, and the select record below must
    // name the same one. The pen takes index 2 so that brush and pen exist side by side.
    shapes.Record(EMR_CREATEBRUSHINDIRECT,
                  {1, 2, static_cast<std::int32_t>(ColorRef(255, 0, 0)), 4});  // hatched
    shapes.Record(EMR_SELECTOBJECT, {1});
    shapes.Record(EMR_CREATEPEN, {2, 1, 2, 0, 0});  // dashed pen
    shapes.Record(EMR_SELECTOBJECT, {2});
    // Mode 8 is the anisotropic one, in which the two extents count, so it comes before them. Here
    // 640 by 480 units map to 64 by 48, and the rectangle from 10, 10 to 300, 200 lands on 1, 1 to
    // 30, 20.
    shapes.Record(EMR_SETMAPMODE, {8});
    shapes.Record(EMR_SETWINDOWEXTEX, {640, 480});
    shapes.Record(EMR_SETVIEWPORTEXTEX, {64, 48});
    shapes.Record(EMR_RECTANGLE, {10, 10, 300, 200});
    shapes.Record(EMR_ELLIPSE, {100, 100, 600, 400});
    shapes.Record(EMR_ROUNDRECT, {0, 0, 200, 200, 40, 40});
    // Four numbers for the bounding box, then two points that give the directions from its centre
    // where the curve starts and ends.
    shapes.Record(EMR_PIE, {300, 0, 640, 300, 640, 150, 470, 0});
    shapes.Record(EMR_ARC, {0, 200, 300, 480, 0, 340, 300, 340});
    shapes.Record(EMR_POLYGON16, Points16({0, 0, 600, 0, 0, 400}));
    shapes.Record(EMR_POLYLINE16, Points16({10, 470, 630, 10}));
    // The clip and the rotation that follow last until the restore, so the path further down is
    // drawn without them.
    shapes.Record(EMR_SAVEDC, Bytes());
    shapes.Record(EMR_INTERSECTCLIPRECT, {0, 0, 320, 240});
    Bytes world;
    // Close to a turn by 45 degrees, then a shift by 300 to the right: corner 100, 0 goes to 370,
    // 70 and corner 0, 100 to 230, 70. The clip at 320 therefore cuts off the square's right
    // corner.
    world.F32(0.7f).F32(0.7f).F32(-0.7f).F32(0.7f).F32(300).F32(0);
    shapes.Record(EMR_SETWORLDTRANSFORM, world);
    shapes.Record(EMR_RECTANGLE, {0, 0, 100, 100});
    shapes.Record(EMR_RESTOREDC, {-1});
    // Up to the end of the path the records only collect outlines. Nothing is painted until the
    // stroke-and-fill record.
    shapes.Record(EMR_BEGINPATH, Bytes());
    shapes.Record(EMR_MOVETOEX, {20, 20});
    shapes.Record(EMR_LINETO, {600, 20});
    // The curve starts at the current point 600, 20. The three points are its two controls and its
    // end.
    shapes.Record(EMR_POLYBEZIERTO16, Points16({600, 400, 300, 450, 20, 400}));
    shapes.Record(EMR_CLOSEFIGURE, Bytes());
    shapes.Record(EMR_ENDPATH, Bytes());
    shapes.Record(EMR_STROKEANDFILLPATH, Bytes().Zeros(16));
    Write(dir, "shapes.emf", EmfSelector, shapes.Finish());

    EmfBuilder text(64, 48);
    text.Record(
        EMR_EXTCREATEFONTINDIRECTW,
        EmfFont(
            1,
            {.height = -12, .escapement = 300, .weight = 700, .italic = true, .underline = true}));
    text.Record(EMR_SELECTOBJECT, {1});
    text.Record(EMR_SETTEXTALIGN, {24});
    Bytes out;
    out.Zeros(16).U32(1).F32(1).F32(1).I32(5).I32(30).U32(3).U32(80).U32(6);
    out.I32(0).I32(0).I32(60).I32(40).U32(88);
    out.U16('A').U16('b').U16('c').U16(0).I32(8).I32(8).I32(8);
    text.Record(EMR_EXTTEXTOUTW, out);
    Write(dir, "text.emf", EmfSelector, text.Finish());

    // The indices 0, 1, 1, 0 make a red and blue chequerboard, stretched from 2 by 2 to 64 by 48.
    const BmpLayout layout =
        PaletteLayout(2, 2, 8, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {0, 1, 1, 0});
    // Tells the record where the pixels begin in the bitmap. The run-length bitmap below uses it
    // too, so both must keep two colours of 4 bytes each.
    const std::uint32_t info = 40 + 8;  // the info header and two colours
    Write(dir, "bitmap.emf", EmfSelector,
          EmfBuilder(64, 48)
              .Record(EMR_STRETCHDIBITS, StretchDibits(MakeDib(layout), info, 2, 2, 64, 48))
              .Finish());

    // Run-length data that skips pixels: a delta and an early end of line. Large enough for a
    // fresh heap block, so that the decode determinism check sees skipped pixels left unset.
    const BmpLayout runs =
        RunLengthLayout(64, 32, 8, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                        QByteArray("\x01\x01\x00\x02\x3e\x00\x01\x01\x00\x00\x00\x01", 12));
    Write(dir, "runs.emf", EmfSelector,
          EmfBuilder(64, 48)
              .Record(EMR_STRETCHDIBITS, StretchDibits(MakeDib(runs), info, 64, 32, 64, 48))
              .Finish());

    // The remaining records, each once.
    Bytes region;
    // A 32-byte header with the rectangle count, the size of the rectangles (2 * 16 = 32) and
    // their bounds, then the upper left and lower right quarters of the picture. The whole region
    // is 64 bytes.
    region.U32(32).U32(1).U32(2).U32(32).I32(0).I32(0).I32(64).I32(48);
    region.I32(0).I32(0).I32(32).I32(24).I32(32).I32(24).I32(64).I32(48);
    EmfBuilder more(64, 48);
    more.Record(EMR_SELECTOBJECT, {static_cast<std::int32_t>(BLACK_BRUSH)});  // stock black brush
    more.Record(EMR_SELECTOBJECT, {static_cast<std::int32_t>(WHITE_PEN)});    // stock white pen
    // Mode 5 replaces the clip with the region.
    more.Record(EMR_EXTSELECTCLIPRGN,
                Bytes().U32(static_cast<std::uint32_t>(region.Size())).U32(5).Raw(region.Data()));
    more.Record(EMR_FILLRGN, Bytes()
                                 .Zeros(16)
                                 .U32(static_cast<std::uint32_t>(region.Size()))
                                 .U32(GRAY_BRUSH)
                                 .Raw(region.Data()));
    // Has no brush field, unlike the fill record above, so it paints with the selected brush.
    more.Record(
        EMR_PAINTRGN,
        Bytes().Zeros(16).U32(static_cast<std::uint32_t>(region.Size())).Raw(region.Data()));
    // An empty region in mode 5 removes the clip, so the following figures are not cut to the two
    // quarters.
    more.Record(EMR_EXTSELECTCLIPRGN, Bytes().U32(0).U32(5));
    Bytes draw;
    draw.Zeros(16).U32(5).I16(1).I16(1).I16(30).I16(1).I16(40).I16(20).I16(50).I16(30).I16(5).I16(
        40);
    // One type for each of the five points: 6 moves, 2 draws a line and 4 belongs to a curve. The
    // final 5 is 4 plus the bit that closes the figure. Three zeros fill the types up to a
    // multiple of 4 bytes.
    draw.U8(6).U8(2).U8(4).U8(4).U8(5).Zeros(3);
    more.Record(EMR_POLYDRAW16, draw);
    Bytes polys;
    // Two figures, four points in total, two points in each: the crossing diagonals of a 60 by 40
    // box. The same body serves as polylines and as polygons, and a polygon of two points encloses
    // no area.
    polys.Zeros(16)
        .U32(2)
        .U32(4)
        .U32(2)
        .U32(2)
        .I16(0)
        .I16(0)
        .I16(60)
        .I16(40)
        .I16(0)
        .I16(40)
        .I16(60)
        .I16(0);
    more.Record(EMR_POLYPOLYLINE16, polys);
    more.Record(EMR_POLYPOLYGON16, polys);
    more.Record(EMR_SETARCDIRECTION, {2});  // clockwise arcs
    more.Record(EMR_MOVETOEX, {5, 5});
    // Unlike a plain arc, this one first draws a line from the current point 5, 5 to where the arc
    // starts.
    more.Record(EMR_ARCTO, {10, 10, 50, 40, 50, 25, 30, 10});
    Bytes angle;
    // Centre 32, 24, radius 15, starting at 30 degrees and sweeping 270.
    angle.I32(32).I32(24).U32(15).F32(30).F32(270);
    more.Record(EMR_ANGLEARC, angle);
    more.Record(EMR_CHORD, {10, 10, 50, 40, 10, 25, 50, 25});
    Bytes rotate;
    rotate.F32(0.9f).F32(0.4f).F32(-0.4f).F32(0.9f).F32(2).F32(3);
    // Modes 2 and 3 multiply the matrix from the left and from the right, 4 sets it, and 1 goes
    // back to the identity. The reset has to stay last, or the records below would be drawn
    // turned. The mode is appended to a copy, so the matrix itself can be used again.
    more.Record(EMR_MODIFYWORLDTRANSFORM, Bytes(rotate).U32(2));
    more.Record(EMR_MODIFYWORLDTRANSFORM, Bytes(rotate).U32(3));
    more.Record(EMR_MODIFYWORLDTRANSFORM, Bytes(rotate).U32(4));
    more.Record(EMR_MODIFYWORLDTRANSFORM, Bytes(rotate).U32(1));
    more.Record(EMR_BEGINPATH, Bytes());
    more.Record(EMR_RECTANGLE, {5, 5, 40, 30});
    more.Record(EMR_ENDPATH, Bytes());
    // The path becomes part of the clip and no later record lifts it, so the rest of this file is
    // drawn inside that rectangle.
    more.Record(EMR_SELECTCLIPPATH, {1});
    // This raster operation and the next one use the brush or plain black and need no source, so
    // the source fields stay zero.
    more.Record(EMR_BITBLT,
                Bytes().Zeros(16).I32(0).I32(0).I32(64).I32(48).U32(0x00F00021).Zeros(60));
    more.Record(EMR_BITBLT,
                Bytes().Zeros(16).I32(0).I32(0).I32(64).I32(48).U32(0x00000042).Zeros(60));
    more.Record(EMR_SETPIXELV, {3, 3, static_cast<std::int32_t>(ColorRef(1, 2, 3))});
    more.Record(EMR_SCALEWINDOWEXTEX, {2, 1, 3, 1});
    more.Record(EMR_SCALEVIEWPORTEXTEX, {1, 2, 1, 3});
    // No record in this file creates object 1, so a reader meets the deletion of an empty slot.
    more.Record(EMR_DELETEOBJECT, {1});
    Write(dir, "records.emf", EmfSelector, more.Finish());
}

void Placeable(const QDir& dir) {
    WmfBuilder shapes(960, 720, 1440);
    // Create records here carry no index: an object takes the lowest free slot. The brush gets 0
    // and the pen 1, as the select records expect.
    shapes.Record(META_CREATEBRUSHINDIRECT, {2, 0x00ff, 0, 3});  // hatched brush
    shapes.Record(META_SELECTOBJECT, {0});
    shapes.Record(META_CREATEPENINDIRECT, {0, 15, 0, 0, 0x00ff});  // pen
    shapes.Record(META_SELECTOBJECT, {1});
    // Parameters are stored in reverse order: bottom, right, top, left. This is the rectangle from
    // 100, 100 to 500, 400. Point lists such as the polygon's keep x before y.
    shapes.Record(META_RECTANGLE, {400, 500, 100, 100});     // rectangle
    shapes.Record(META_ELLIPSE, {700, 900, 300, 300});       // ellipse
    shapes.Record(META_POLYGON, {3, 0, 0, 900, 0, 0, 700});  // polygon
    shapes.Record(META_POLYPOLYGON, {2, 3, 3, 0, 0, 50, 0, 0, 50, 100, 100, 150, 100, 100, 150});
    shapes.Record(META_PIE, {0, 450, 300, 600, 600, 600, 300, 300});  // pie
    // Frees slot 0, which the next brush then takes, so the following select means the new brush.
    shapes.Record(META_DELETEOBJECT, {0});
    // A colour is two words, low word first: 0x4000 and 0x0040 give red 0, green 64 and blue 64.
    shapes.Record(META_CREATEBRUSHINDIRECT, {0, 0x4000, 0x0040, 0});
    shapes.Record(META_SELECTOBJECT, {0});
    shapes.Record(META_ROUNDRECT, {50, 50, 700, 900, 500, 600});  // round rectangle
    shapes.Record(META_SAVEDC, {});
    // Clips to the upper left 300 by 300, so just that part of the large rectangle below is
    // painted. The restore with -1 returns to the state saved last.
    shapes.Record(META_INTERSECTCLIPRECT, {300, 300, 0, 0});
    shapes.Record(META_RECTANGLE, {700, 900, 0, 0});
    shapes.Record(META_RESTOREDC, {-1});
    Write(dir, "shapes.wmf", WmfSelector, shapes.Finish());

    WmfBuilder text(960, 720, 1440);
    text.Record(META_CREATEFONTINDIRECT,
                WmfFont({.height = -200, .underline = true, .face = "Liberation Serif"}));
    text.Record(META_SELECTOBJECT, {0});
    Bytes out;
    // The position has y before x, but the clipping rectangle that follows runs left, top, right,
    // bottom. The zero byte after three letters brings the text to an even length, so the advances
    // start on a word.
    out.I16(300).I16(100).I16(3).I16(4).I16(0).I16(0).I16(900).I16(700).Raw("Abc").U8(0);
    out.I16(100).I16(100).I16(100);
    text.Record(META_EXTTEXTOUT, out);
    // Here the text comes before the position, y first. Two letters are already even and need no
    // padding.
    text.Record(META_TEXTOUT, Bytes().I16(2).Raw("Hi").I16(500).I16(100));
    Write(dir, "text.wmf", WmfSelector, text.Finish());

    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0xff0000, 0x0000ff};
    Write(dir, "bitmap.wmf", WmfSelector,
          WmfBuilder(960, 720, 1440)
              .Record(META_STRETCHDIB, StretchDib(MakeDib(layout), 2, 1, 960, 720))
              .Finish());

    // 4-bit run-length data that ends before its last row.
    const BmpLayout runs = RunLengthLayout(64, 32, 4, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                           QByteArray("\x03\x11\x00\x01", 4));
    Write(dir, "runs.wmf", WmfSelector,
          WmfBuilder(960, 720, 1440)
              .Record(META_STRETCHDIB, StretchDib(MakeDib(runs), 64, 32, 960, 720))
              .Finish());

    // The remaining records, each once.
    const QByteArray dib = MakeDib(layout);
    WmfBuilder more(960, 720, 1440);
    // Four objects are created in a row, so the DIB brush has slot 3. A reader has to give the
    // palette, the region and the pattern brush their slots even if it draws nothing with them, or
    // the select below finds the wrong object.
    more.Record(META_CREATEPALETTE, {0x300, 1, 0, 0});                        // palette
    more.Record(META_CREATEREGION, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});           // region
    more.Record(META_CREATEPATTERNBRUSH, {0, 0, 0, 0});                       // pattern brush
    more.Record(META_DIBCREATEPATTERNBRUSH, Bytes().U16(5).U16(0).Raw(dib));  // DIB pattern brush
    more.Record(META_SELECTOBJECT, {3});
    more.Record(META_SETTEXTALIGN, {24});  // baseline
    more.Record(META_OFFSETWINDOWORG, {10, 10});
    // Each denominator stands before its numerator, y before x, so both extents are doubled.
    more.Record(META_SCALEWINDOWEXT, {1, 2, 1, 2});
    more.Record(META_ARC, {0, 450, 300, 600, 600, 600, 300, 300});    // arc
    more.Record(META_CHORD, {0, 450, 300, 600, 600, 600, 300, 300});  // chord
    more.Record(META_SETPIXEL, {0x00ff, 0, 100, 100});                // pixel
    more.Record(META_EXCLUDECLIPRECT, {200, 200, 100, 100});          // exclude
    more.Record(META_PATBLT, Bytes().U32(0x00F00021).I16(100).I16(200).I16(50).I16(50));
    // The form without a bitmap has one extra unused word before the height, which the next record
    // lacks. A reader has to tell the two forms apart to find the target size, 200 by 100.
    more.Record(META_DIBBITBLT,
                Bytes().U32(SRCCOPY).I16(0).I16(0).I16(0).I16(100).I16(200).I16(0).I16(0));
    more.Record(META_DIBBITBLT,
                Bytes().U32(SRCCOPY).I16(0).I16(0).I16(100).I16(200).I16(0).I16(0).Raw(dib));
    // Source height 1 and width 2 match the bitmap, and the target is 400 wide and 300 high at 10,
    // 10.
    more.Record(
        META_DIBSTRETCHBLT,
        Bytes().U32(SRCCOPY).I16(1).I16(2).I16(0).I16(0).I16(300).I16(400).I16(10).I16(10).Raw(
            dib));
    // The form without a bitmap again, with the extra word before the target height. This
    // operation fills with white and needs no source.
    more.Record(META_DIBSTRETCHBLT, Bytes()
                                        .U32(0x00FF0062)
                                        .I16(1)
                                        .I16(2)
                                        .I16(0)
                                        .I16(0)
                                        .I16(0)
                                        .I16(300)
                                        .I16(400)
                                        .I16(10)
                                        .I16(10));
    // The mapping changes come this late so that they affect just the line and the polyline at the
    // end, not the figures above.
    more.Record(META_SETMAPMODE, {8});
    more.Record(META_SETVIEWPORTORG, {5, 5});
    more.Record(META_SETVIEWPORTEXT, {100, 100});
    more.Record(META_OFFSETVIEWPORTORG, {1, 1});
    more.Record(META_SCALEVIEWPORTEXT, {1, 2, 1, 2});
    more.Record(META_SETPOLYFILLMODE, {2});
    more.Record(META_SETBKCOLOR, {0x00ff, 0});
    more.Record(META_SETTEXTCOLOR, {0, 0x00ff});
    more.Record(META_MOVETO, {10, 10});
    more.Record(META_LINETO, {700, 900});
    more.Record(META_POLYLINE, {3, 0, 0, 900, 0, 0, 700});
    Write(dir, "records.wmf", WmfSelector, more.Finish());
}

}  // namespace

// Returns 2 for a wrong call and 1 when a folder or file cannot be made. Running it again replaces
// the seeds of the same names and leaves other files in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and also succeeds when the folder is already there.
    if (!QDir().mkpath(dir.path()))
        return 1;
    Bitmaps(dir);
    Icons(dir);
    Enhanced(dir);
    Placeable(dir);
    return 0;
}
