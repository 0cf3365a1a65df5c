// A preview's pixels from its blocks: the mean of the cells under each, so that a smooth slope
// scaled down shows no stripes, and a pixel half over a missing block shows what is there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "blocks/preview_canvas.h"
#include "core/conversion_file.h"
#include "core/little_endian.h"

namespace heightconv::blocks {
namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kRecordBytes = 6;

// The bytes of a conversion file whose cell (x, y) has the upper height `upper(x, y)`.
std::vector<std::byte> BlockWith(const std::function<int(int, int)>& upper) {
    std::vector<std::byte> bytes(kConversionFileSize);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::byte* record = bytes.data() + kHeaderBytes + kRecordBytes * (y * 256 + x);
            const auto height = static_cast<std::uint16_t>(upper(x, y));
            PutWord(PutWord(PutWord(record, 0), height), static_cast<std::uint16_t>(height - 32));
        }
    }
    return bytes;
}

BlockBytes Bytes(const std::vector<std::byte>& block) {
    return BlockBytes(block.data(), kConversionFileSize);
}

// A ramp of 768 x 256 cells whose height rises 8 every second cell: drawn 256 pixels wide, each
// pixel has 3 cells, and the cell under each centre would rise 16, 8, 16, 8 ... from pixel to
// pixel: stripes. The means rise by 10 2/3 and 13 1/3.
TEST(PreviewCanvasTest, EachPixelIsTheMeanOfTheCellsUnderIt) {
    const auto ramp = [](int x) { return -8192 + 8 * (x / 2); };
    PreviewCanvas canvas(PreviewPlan(768, 256, 256));
    ASSERT_EQ(canvas.Plan().Width(), 256);
    ASSERT_EQ(canvas.Plan().Height(), 85);
    for (int bx = 0; bx < 3; ++bx) {
        const auto block = BlockWith([&](int x, int) { return ramp(bx * 256 + x); });
        canvas.AddBlock(bx, 0, Bytes(block));
    }
    canvas.Settle();
    for (int px = 0; px < 256; ++px) {
        const double mean = (ramp(3 * px) + ramp(3 * px + 1) + ramp(3 * px + 2)) / 3.0;
        ASSERT_DOUBLE_EQ(canvas.HeightAt(px, 40), mean) << px;
    }
    for (int px = 1; px < 256; ++px) {
        const double rise = canvas.HeightAt(px, 40) - canvas.HeightAt(px - 1, 40);
        ASSERT_GT(rise, 10) << px;
        ASSERT_LT(rise, 14) << px;
    }
    EXPECT_EQ(canvas.Least(), -8192);
    EXPECT_EQ(canvas.Greatest(), -8192 + 8 * 383);
}

// 600 x 300 cells in 200 x 100 pixels: pixel 85 across has cells 255..257, two of them in block
// column 1. Rows have cells 3py..3py + 2; the cells of block row 1 start at 256, in pixel 85.
TEST(PreviewCanvasTest, APixelOverAMissingBlockShowsTheCellsOfTheBlocksGiven) {
    PreviewCanvas canvas(PreviewPlan(600, 300, 200));
    ASSERT_EQ(canvas.Plan().Width(), 200);
    ASSERT_EQ(canvas.Plan().Height(), 100);
    const auto flat = [](int height) { return BlockWith([=](int, int) { return height; }); };
    const auto low = flat(-100);
    const auto high = flat(200);
    canvas.AddBlock(0, 0, Bytes(low));  // block (1, 0) missing
    canvas.AddBlock(2, 0, Bytes(high));
    canvas.AddBlock(0, 1, Bytes(high));
    canvas.AddBlock(1, 1, Bytes(high));
    canvas.AddBlock(2, 1, Bytes(high));
    canvas.AddBlock(3, 0, Bytes(high));  // beyond the map: no part of it
    canvas.Settle();
    EXPECT_DOUBLE_EQ(canvas.HeightAt(84, 0), -100);
    EXPECT_DOUBLE_EQ(canvas.HeightAt(85, 0), -100);  // only cell 255 is shown
    EXPECT_FALSE(canvas.Shown(86, 0));
    EXPECT_FALSE(canvas.Shown(169, 84));             // cells 507..509 of rows 252..254
    EXPECT_DOUBLE_EQ(canvas.HeightAt(170, 0), 200);  // cells 510..512: only 512 is shown
    // Pixel (85, 85): cells 255..257 across, 255..257 down; of its 9 cells, 1 lies in block
    // (0, 0) at -100, 4 in block (1, 1) and 2 in block (0, 1) at 200; 2 in block (1, 0), missing.
    EXPECT_DOUBLE_EQ(canvas.HeightAt(85, 85), (-100.0 + 6 * 200) / 7);
    EXPECT_DOUBLE_EQ(canvas.HeightAt(10, 99), 200);
    EXPECT_EQ(canvas.Least(), -100);
    EXPECT_EQ(canvas.Greatest(), 200);
}

}  // namespace
}  // namespace heightconv::blocks
