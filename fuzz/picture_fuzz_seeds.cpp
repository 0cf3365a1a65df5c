// Writes a seed corpus for picture_fuzzer: small files of each format built the way the tests
// build them, each behind the byte that selects its extension.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "picture_test_support.h"

namespace {

using namespace heightconv::testing;

enum Selector : char { kBmp = 0, kIco = 1, kEmf = 2, kWmf = 3 };

void Write(const QDir& dir, const QString& name, Selector selector, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    file.write(QByteArray(1, selector) + bytes);
}

QByteArray Png() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(12, 5, 200, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void Bitmaps(const QDir& dir) {
    BmpLayout layout;
    layout.width = 5;
    layout.height = 3;
    layout.pixels = std::vector<std::uint32_t>(15, 0x0c05c8);
    Write(dir, "rgb24.bmp", kBmp, MakeBmp(layout));
    layout.bits = 16;
    layout.compression = kBiBitFields;
    layout.masks = {0xf800, 0x07e0, 0x001f};
    Write(dir, "rgb16.bmp", kBmp, MakeBmp(layout));
    layout.bits = 32;
    layout.header_size = 124;
    layout.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
    Write(dir, "rgba32.bmp", kBmp, MakeBmp(layout));
    BmpLayout rle;
    rle.width = 3;
    rle.height = 2;
    rle.bits = 8;
    rle.compression = kBiRle8;
    rle.palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
    rle.colors_used = 4;
    rle.data = QByteArray("\x03\x01\x00\x00\x00\x03\x02\x00\x03\x00\x00\x02\x01\x00\x00\x01", 16);
    Write(dir, "rle8.bmp", kBmp, MakeBmp(rle));
    rle.bits = 4;
    rle.compression = kBiRle4;
    rle.data = QByteArray("\x03\x11\x00\x00\x00\x03\x20\x30\x00\x01", 10);
    Write(dir, "rle4.bmp", kBmp, MakeBmp(rle));
    BmpLayout core;
    core.width = 3;
    core.height = 1;
    core.bits = 4;
    core.header_size = 12;
    core.palette = std::vector<QRgb>(16, qRgb(1, 2, 3));
    core.pixels = {1, 2, 3};
    Write(dir, "core.bmp", kBmp, MakeBmp(core));
}

// An 8-bit icon image whose colour table is shorter than its indices reach.
QByteArray PaletteIconDib() {
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    Bytes out;
    out.U32(40).I32(kWidth).I32(2 * kHeight).U16(1).U16(8).U32(0).U32(0).Zeros(8).U32(3).U32(0);
    out.U32(0x0000ff).U32(0x00ff00).U32(0xff0000);
    for (int i = 0; i < kHeight * 8; ++i)
        out.U8(i * 37);      // colour rows of 8 bytes, indices up to 255
    out.Zeros(4 * kHeight);  // mask: all opaque
    return out.data();
}

void Icons(const QDir& dir) {
    const QByteArray dib = IconDib(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0});
    Write(dir, "dib.ico", kIco, MakeIcon({dib, dib}));
    Write(dir, "palette.ico", kIco, MakeIcon({PaletteIconDib()}));
    Write(dir, "png.ico", kIco, MakeIcon({Png()}));
}

Bytes Points16(std::initializer_list<int> coordinates) {
    Bytes payload;
    payload.Zeros(16).U32(static_cast<std::uint32_t>(coordinates.size() / 2));
    for (const int v : coordinates)
        payload.I16(v);
    return payload;
}

void Enhanced(const QDir& dir) {
    EmfBuilder shapes(64, 48);
    shapes.Record(39, {1, 2, static_cast<std::int32_t>(ColorRef(255, 0, 0)), 4});  // hatched
    shapes.Record(37, {1});
    shapes.Record(38, {2, 1, 2, 0, 0});  // dashed pen
    shapes.Record(37, {2});
    shapes.Record(17, {8});
    shapes.Record(9, {640, 480});
    shapes.Record(11, {64, 48});
    shapes.Record(43, {10, 10, 300, 200});
    shapes.Record(42, {100, 100, 600, 400});
    shapes.Record(44, {0, 0, 200, 200, 40, 40});
    shapes.Record(47, {300, 0, 640, 300, 640, 150, 470, 0});
    shapes.Record(45, {0, 200, 300, 480, 0, 340, 300, 340});
    shapes.Record(86, Points16({0, 0, 600, 0, 0, 400}));
    shapes.Record(87, Points16({10, 470, 630, 10}));
    shapes.Record(33, Bytes());
    shapes.Record(30, {0, 0, 320, 240});
    Bytes world;
    world.F32(0.7f).F32(0.7f).F32(-0.7f).F32(0.7f).F32(300).F32(0);
    shapes.Record(35, world);
    shapes.Record(43, {0, 0, 100, 100});
    shapes.Record(34, {-1});
    shapes.Record(59, Bytes());
    shapes.Record(27, {20, 20});
    shapes.Record(54, {600, 20});
    shapes.Record(88, Points16({600, 400, 300, 450, 20, 400}));
    shapes.Record(61, Bytes());
    shapes.Record(60, Bytes());
    shapes.Record(63, Bytes().Zeros(16));
    Write(dir, "shapes.emf", kEmf, shapes.Finish());

    EmfBuilder text(64, 48);
    Bytes font;
    font.U32(1).I32(-12).I32(0).I32(300).I32(0).I32(700).U8(1).U8(1).U8(0).U8(0).U32(0);
    for (const char16_t c : u"Liberation Sans")
        font.U16(c);
    font.Zeros(64 - 2 * 16);
    text.Record(82, font);
    text.Record(37, {1});
    text.Record(22, {24});
    Bytes out;
    out.Zeros(16).U32(1).F32(1).F32(1).I32(5).I32(30).U32(3).U32(80).U32(6);
    out.I32(0).I32(0).I32(60).I32(40).U32(88);
    out.U16('A').U16('b').U16('c').U16(0).I32(8).I32(8).I32(8);
    text.Record(84, out);
    Write(dir, "text.emf", kEmf, text.Finish());

    BmpLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.bits = 8;
    layout.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    layout.colors_used = 2;
    layout.pixels = {0, 1, 1, 0};
    const QByteArray dib = MakeDib(layout);
    const std::uint32_t info = 40 + 8;
    Bytes blt;
    blt.Zeros(16).I32(0).I32(0).I32(0).I32(0).I32(2).I32(2);
    blt.U32(80).U32(info).U32(80 + info).U32(static_cast<std::uint32_t>(dib.size() - info));
    blt.U32(0).U32(0x00CC0020).I32(64).I32(48).Raw(dib);
    Write(dir, "bitmap.emf", kEmf, EmfBuilder(64, 48).Record(81, blt).Finish());

    // Run-length data that skips pixels: a delta and an early end of line. Large enough for a
    // fresh heap block, so that the decode determinism check sees skipped pixels left unset.
    BmpLayout runs;
    runs.width = 64;
    runs.height = 32;
    runs.bits = 8;
    runs.compression = kBiRle8;
    runs.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    runs.colors_used = 2;
    runs.data = QByteArray("\x01\x01\x00\x02\x3e\x00\x01\x01\x00\x00\x00\x01", 12);
    const QByteArray rle_dib = MakeDib(runs);
    Bytes rle_blt;
    rle_blt.Zeros(16).I32(0).I32(0).I32(0).I32(0).I32(64).I32(32);
    rle_blt.U32(80).U32(info).U32(80 + info);
    rle_blt.U32(static_cast<std::uint32_t>(rle_dib.size() - info));
    rle_blt.U32(0).U32(0x00CC0020).I32(64).I32(48).Raw(rle_dib);
    Write(dir, "runs.emf", kEmf, EmfBuilder(64, 48).Record(81, rle_blt).Finish());

    // The remaining records, each once.
    Bytes region;
    region.U32(32).U32(1).U32(2).U32(32).I32(0).I32(0).I32(64).I32(48);
    region.I32(0).I32(0).I32(32).I32(24).I32(32).I32(24).I32(64).I32(48);
    EmfBuilder more(64, 48);
    more.Record(37, {static_cast<std::int32_t>(0x80000004)});  // stock black brush
    more.Record(37, {static_cast<std::int32_t>(0x80000006)});  // stock white pen
    more.Record(75,
                Bytes().U32(static_cast<std::uint32_t>(region.size())).U32(5).Raw(region.data()));
    more.Record(71, Bytes()
                        .Zeros(16)
                        .U32(static_cast<std::uint32_t>(region.size()))
                        .U32(0x80000002)
                        .Raw(region.data()));
    more.Record(
        74, Bytes().Zeros(16).U32(static_cast<std::uint32_t>(region.size())).Raw(region.data()));
    more.Record(75, Bytes().U32(0).U32(5));
    Bytes draw;
    draw.Zeros(16).U32(5).I16(1).I16(1).I16(30).I16(1).I16(40).I16(20).I16(50).I16(30).I16(5).I16(
        40);
    draw.U8(6).U8(2).U8(4).U8(4).U8(5).Zeros(3);
    more.Record(92, draw);
    Bytes polys;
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
    more.Record(90, polys);
    more.Record(91, polys);
    more.Record(57, {2});  // clockwise arcs
    more.Record(27, {5, 5});
    more.Record(55, {10, 10, 50, 40, 50, 25, 30, 10});
    Bytes angle;
    angle.I32(32).I32(24).U32(15).F32(30).F32(270);
    more.Record(41, angle);
    more.Record(46, {10, 10, 50, 40, 10, 25, 50, 25});
    Bytes rotate;
    rotate.F32(0.9f).F32(0.4f).F32(-0.4f).F32(0.9f).F32(2).F32(3);
    more.Record(36, Bytes(rotate).U32(2));
    more.Record(36, Bytes(rotate).U32(3));
    more.Record(36, Bytes(rotate).U32(4));
    more.Record(36, Bytes(rotate).U32(1));
    more.Record(59, Bytes());
    more.Record(43, {5, 5, 40, 30});
    more.Record(60, Bytes());
    more.Record(67, {1});
    more.Record(76, Bytes().Zeros(16).I32(0).I32(0).I32(64).I32(48).U32(0x00F00021).Zeros(60));
    more.Record(76, Bytes().Zeros(16).I32(0).I32(0).I32(64).I32(48).U32(0x00000042).Zeros(60));
    more.Record(15, {3, 3, static_cast<std::int32_t>(ColorRef(1, 2, 3))});
    more.Record(32, {2, 1, 3, 1});
    more.Record(31, {1, 2, 1, 3});
    more.Record(40, {1});
    Write(dir, "records.emf", kEmf, more.Finish());
}

void Placeable(const QDir& dir) {
    WmfBuilder shapes(960, 720, 1440);
    shapes.Record(0x02FC, {2, 0x00ff, 0, 3});  // hatched brush
    shapes.Record(0x012D, {0});
    shapes.Record(0x02FA, {0, 15, 0, 0, 0x00ff});  // pen
    shapes.Record(0x012D, {1});
    shapes.Record(0x041B, {400, 500, 100, 100});       // rectangle
    shapes.Record(0x0418, {700, 900, 300, 300});       // ellipse
    shapes.Record(0x0324, {3, 0, 0, 900, 0, 0, 700});  // polygon
    shapes.Record(0x0538, {2, 3, 3, 0, 0, 50, 0, 0, 50, 100, 100, 150, 100, 100, 150});
    shapes.Record(0x081A, {0, 450, 300, 600, 600, 600, 300, 300});  // pie
    shapes.Record(0x01F0, {0});
    shapes.Record(0x02FC, {0, 0x4000, 0x0040, 0});
    shapes.Record(0x012D, {0});
    shapes.Record(0x061C, {50, 50, 700, 900, 500, 600});  // round rectangle
    shapes.Record(0x001E, {});
    shapes.Record(0x0416, {300, 300, 0, 0});
    shapes.Record(0x041B, {700, 900, 0, 0});
    shapes.Record(0x0127, {-1});
    Write(dir, "shapes.wmf", kWmf, shapes.Finish());

    WmfBuilder text(960, 720, 1440);
    Bytes font;
    font.I16(-200).I16(0).I16(0).I16(0).I16(400).U8(0).U8(1).U8(0).U8(0).U32(0);
    font.Raw(QByteArray("Liberation Serif", 16));
    text.Record(0x02FB, font);
    text.Record(0x012D, {0});
    Bytes out;
    out.I16(300).I16(100).I16(3).I16(4).I16(0).I16(0).I16(900).I16(700).Raw("Abc").U8(0);
    out.I16(100).I16(100).I16(100);
    text.Record(0x0A32, out);
    text.Record(0x0521, Bytes().I16(2).Raw("Hi").I16(500).I16(100));
    Write(dir, "text.wmf", kWmf, text.Finish());

    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0xff0000, 0x0000ff};
    Bytes params;
    params.U32(0x00CC0020).U16(0).I16(1).I16(2).I16(0).I16(0).I16(720).I16(960).I16(0).I16(0);
    params.Raw(MakeDib(layout));
    Write(dir, "bitmap.wmf", kWmf, WmfBuilder(960, 720, 1440).Record(0x0F43, params).Finish());

    // 4-bit run-length data that ends before its last row.
    BmpLayout runs;
    runs.width = 64;
    runs.height = 32;
    runs.bits = 4;
    runs.compression = kBiRle4;
    runs.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    runs.colors_used = 2;
    runs.data = QByteArray("\x03\x11\x00\x01", 4);
    Bytes rle_params;
    rle_params.U32(0x00CC0020).U16(0).I16(32).I16(64).I16(0).I16(0).I16(720).I16(960).I16(0).I16(0);
    rle_params.Raw(MakeDib(runs));
    Write(dir, "runs.wmf", kWmf, WmfBuilder(960, 720, 1440).Record(0x0F43, rle_params).Finish());

    // The remaining records, each once.
    const QByteArray dib = MakeDib(layout);
    WmfBuilder more(960, 720, 1440);
    more.Record(0x00F7, {0x300, 1, 0, 0});                // palette
    more.Record(0x06FF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // region
    more.Record(0x01F9, {0, 0, 0, 0});                    // pattern brush
    more.Record(0x0142, Bytes().U16(5).U16(0).Raw(dib));  // DIB pattern brush
    more.Record(0x012D, {3});
    more.Record(0x012E, {24});  // baseline
    more.Record(0x020F, {10, 10});
    more.Record(0x0410, {1, 2, 1, 2});
    more.Record(0x0817, {0, 450, 300, 600, 600, 600, 300, 300});  // arc
    more.Record(0x0830, {0, 450, 300, 600, 600, 600, 300, 300});  // chord
    more.Record(0x041F, {0x00ff, 0, 100, 100});                   // pixel
    more.Record(0x0415, {200, 200, 100, 100});                    // exclude
    more.Record(0x061D, Bytes().U32(0x00F00021).I16(100).I16(200).I16(50).I16(50));
    more.Record(0x0940,
                Bytes().U32(0x00CC0020).I16(0).I16(0).I16(0).I16(100).I16(200).I16(0).I16(0));
    more.Record(0x0940,
                Bytes().U32(0x00CC0020).I16(0).I16(0).I16(100).I16(200).I16(0).I16(0).Raw(dib));
    more.Record(0x0B41, Bytes()
                            .U32(0x00CC0020)
                            .I16(1)
                            .I16(2)
                            .I16(0)
                            .I16(0)
                            .I16(300)
                            .I16(400)
                            .I16(10)
                            .I16(10)
                            .Raw(dib));
    more.Record(0x0B41, Bytes()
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
    more.Record(0x0103, {8});
    more.Record(0x020D, {5, 5});
    more.Record(0x020E, {100, 100});
    more.Record(0x0211, {1, 1});
    more.Record(0x0412, {1, 2, 1, 2});
    more.Record(0x0106, {2});
    more.Record(0x0201, {0x00ff, 0});
    more.Record(0x0209, {0, 0x00ff});
    more.Record(0x0214, {10, 10});
    more.Record(0x0213, {700, 900});
    more.Record(0x0325, {3, 0, 0, 900, 0, 0, 700});
    Write(dir, "records.wmf", kWmf, more.Finish());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    Bitmaps(dir);
    Icons(dir);
    Enhanced(dir);
    Placeable(dir);
    return 0;
}
