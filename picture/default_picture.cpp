#include "picture/default_picture.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/height_store.h"

namespace heightconv {

Picture DefaultPicture() {
    // A few broad hills and a hollow, scaled so the levels run exactly from 63 to 103. The hills
    // are wide enough that neighbouring pixels never differ by more than one level.
    struct Hill {
        // Centre and radius are in pixels, the radius being the Gaussian's standard deviation; a
        // negative height digs a hollow.
        double x, y, radius, height;
    };
    constexpr std::array<Hill, 5> kHills{{
        {70, 75, 52, 1.0},
        {185, 60, 44, 0.75},
        {165, 185, 58, 0.9},
        {55, 200, 38, -0.45},
        {128, 128, 90, 0.25},
    }};
    constexpr int kLowest = 63;
    constexpr int kLevels = 40;

    std::vector<double> field(kBlockSize * kBlockSize);
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            double value = 0;
            for (const Hill& hill : kHills) {
                const double dx = x - hill.x;
                const double dy = y - hill.y;
                value +=
                    hill.height * std::exp(-(dx * dx + dy * dy) / (2 * hill.radius * hill.radius));
            }
            field[y * kBlockSize + x] = value;
        }
    }
    const auto [low, high] = std::minmax_element(field.begin(), field.end());
    const double bottom = *low;
    // The lowest point gets 63 + 0 = 63 and the highest 63 + 40 = 103; a flat field would divide
    // by zero here, so the hills must leave some relief.
    const double scale = kLevels / (*high - bottom);

    QImage image(kBlockSize, kBlockSize, QImage::Format_RGB888);
    for (int y = 0; y < kBlockSize; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kBlockSize; ++x) {
            const auto level = static_cast<uchar>(
                kLowest + std::lround((field[y * kBlockSize + x] - bottom) * scale));
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = level;
        }
    }
    return Picture(Picture::Kind::Bitmap, std::move(image));
}

}  // namespace heightconv
