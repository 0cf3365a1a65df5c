// Pens with their own dash lengths (EMR_EXTCREATEPEN with PS_USERSTYLE).

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "picture/metafile/metafile.h"
#include "picture/metafile/metafile_records.h"
#include "tests/picture/picture_test_support.h"

namespace heightconv {
namespace {

using testing::Bytes;
using testing::EmfBuilder;

using namespace metafile;

struct DashCase {
    const char* name;
    std::vector<std::uint32_t> entries;
    std::vector<int> ink;    // x positions, in pixels, on a dash
    std::vector<int> blank;  // x positions in a gap
    bool geometric = true;
    double unitsPerPixel = 1;
    std::uint32_t claimedEntries = 0;  // the count the record states, when not the real one
};

// A horizontal line at y = 10 across a 100 x 20 picture, with a pen 4 pixels wide (when
// geometric) that has the case's own dash lengths.
QImage DashedLine(const DashCase& c) {
    EmfBuilder emf(100, 20);
    emf.Record(EMR_SETBKMODE, {TRANSPARENT});  // gaps stay empty
    const double scale = c.unitsPerPixel;
    if (scale != 1) {
        emf.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC});
        emf.Record(EMR_SETWINDOWEXTEX,
                   {static_cast<std::int32_t>(100 * scale), static_cast<std::int32_t>(20 * scale)});
        emf.Record(EMR_SETVIEWPORTEXTEX, {100, 20});
    }
    const std::uint32_t style =
        PS_USERSTYLE | PS_ENDCAP_FLAT | (c.geometric ? PS_GEOMETRIC : PS_COSMETIC);
    Bytes pen;
    pen.U32(1).U32(0).U32(0).U32(0).U32(0);  // slot; no brush bitmap
    pen.U32(style).U32(c.geometric ? static_cast<std::uint32_t>(4 * scale) : 1);
    pen.U32(BS_SOLID).U32(0).U32(0);  // black
    pen.U32(c.claimedEntries ? c.claimedEntries : static_cast<std::uint32_t>(c.entries.size()));
    for (const std::uint32_t entry : c.entries)
        pen.U32(entry);
    emf.Record(EMR_EXTCREATEPEN, pen);
    emf.Record(EMR_SELECTOBJECT, {1});
    Bytes line;
    line.I32(0).I32(0).I32(0).I32(0).U32(2);
    line.I16(0).I16(static_cast<int>(10 * scale)).I16(static_cast<int>(100 * scale));
    line.I16(static_cast<int>(10 * scale));
    emf.Record(EMR_POLYLINE16, line);
    return RenderMetafile(emf.Finish());
}

bool InkAt(const QImage& image, int x) {
    for (int y = 8; y <= 12; ++y) {
        if (qAlpha(image.pixel(x, y)) != 0)
            return true;
    }
    return false;
}

TEST(EnhancedMetafilePen, DrawsItsOwnDashLengths) {
    const std::vector<std::uint32_t> seventeen(17, 10);
    const DashCase cases[] = {
        {"dash 20, gap 10", {20, 10}, {1, 10, 18, 31, 39, 61}, {22, 28, 52, 82}},
        {"lengths in logical units", {40, 20}, {1, 10, 18, 31, 39, 61}, {22, 28, 52, 82}, true, 2},
        {"lengths in logical units, magnified",
         {10, 5},
         {1, 10, 18, 31, 39, 61},
         {22, 28, 52, 82},
         true,
         0.5},
        // An odd count swaps dashes and gaps each round.
        {"one length", {10}, {5, 25, 45}, {15, 35, 55}},
        {"three lengths", {20, 10, 10}, {5, 15, 35, 65, 85}, {25, 50, 55, 75}},
        {"a cosmetic pen counts in pixels", {20, 10}, {1, 18, 31}, {22, 28}, false, 2},
        // Lengths that cannot make dashes draw the line solid.
        {"no length at all", {0, 0}, {5, 25, 50, 95}, {}},
        {"more entries than a pen may have", seventeen, {5, 15, 25, 35}, {}},
        {"more entries than the record holds", {20, 10}, {5, 25, 35}, {}, true, 1, 3},
    };
    for (const DashCase& c : cases) {
        const QImage image = DashedLine(c);
        for (const int x : c.ink)
            EXPECT_TRUE(InkAt(image, x)) << c.name << ": no dash at " << x;
        for (const int x : c.blank)
            EXPECT_FALSE(InkAt(image, x)) << c.name << ": no gap at " << x;
    }
}

}  // namespace
}  // namespace heightconv
