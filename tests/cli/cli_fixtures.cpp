#include "cli_fixtures.h"

#include <algorithm>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "picture/bitmap/pixel_levels.h"

namespace heightconv::cli_testing {

using testing::BlueOf;
using testing::GreenOf;
using testing::RedOf;

// The factors of x and y differ, so swapped axes show: (1, 0) gives 268 and (0, 1) gives 4116.
// Larger sums wrap modulo 65536.
std::uint16_t MixedSample(int x, int y) {
    return static_cast<std::uint16_t>(x * 251 + y * 4099 + (x ^ y) * 17);
}

std::uint8_t MixedLevel(int x, int y) {
    return static_cast<std::uint8_t>(x * 7 + y * 13 + x * y);
}

std::string RawFileBytes(const std::function<std::uint16_t(int k)>& value) {
    std::string bytes;
    for (int k = 0; k < kCellCount; ++k) {
        const std::uint16_t sample = value(k);
        // The bytes are split by value, not copied from memory, so the order does not depend on
        // the host: 0x1234 becomes 34 12.
        bytes.push_back(static_cast<char>(sample & 0xFF));
        bytes.push_back(static_cast<char>(sample >> 8));
    }
    return bytes;
}

namespace {

std::string BytesOf(const HeightStore& store) {
    const auto bytes = ConversionFileBytes(store);
    // The length is passed explicitly because the data holds zero bytes.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string ExpectedFromLevels(const LevelGrid& levels, std::int32_t modifier, const char* first,
                               const char* second) {
    auto store = std::make_unique<HeightStore>();
    store->Heightmap = levels;
    store->HeaderWords = BuildHeader(first, second);
    ConvertHeightmap(*store, modifier);
    return BytesOf(*store);
}

std::string ExpectedFromSamples(const SampleGrid& samples, std::int32_t base, const char* first,
                                const char* second) {
    auto store = std::make_unique<HeightStore>();
    store->RawSamples = samples;
    store->HeaderWords = BuildHeader(first, second);
    ConvertRawSamples(*store, base);
    return BytesOf(*store);
}

std::unique_ptr<LevelGrid> LevelsOf(int width, int height,
                                    const std::function<Colour(int x, int y)>& colour) {
    auto levels = std::make_unique<LevelGrid>();
    for (int x = 0; x < std::min(width, kBlockSize); ++x) {
        for (int y = 0; y < std::min(height, kBlockSize); ++y) {
            const Colour c = colour(x, y);
            (*levels)[x][y] = GrayLevel({static_cast<std::uint8_t>(RedOf(c)),
                                         static_cast<std::uint8_t>(GreenOf(c)),
                                         static_cast<std::uint8_t>(BlueOf(c))});
        }
    }
    return levels;
}

std::unique_ptr<SampleGrid> SamplesOf(int width, int height,
                                      const std::function<std::uint16_t(int, int)>& sample) {
    auto samples = std::make_unique<SampleGrid>();
    for (int x = 0; x < std::min(width, kBlockSize); ++x) {
        for (int y = 0; y < std::min(height, kBlockSize); ++y)
            (*samples)[x][y] = sample(x, y);
    }
    return samples;
}

std::string Hex(const std::string& bytes, std::size_t offset, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i) {
        // A plain char may be negative, which would index before the digits; as unsigned, 0xE0
        // gives 14 and 0, "E0".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += (text.empty() ? "" : " ") + std::string{kDigits[byte >> 4], kDigits[byte & 15]};
    }
    return text;
}

// The last cell, (255, 255), starts at 18 + 6 × 65535 = 393228 and ends the file at 393234.
std::size_t Record(int x, int y) {
    return 18 + 6 * static_cast<std::size_t>(y * 256 + x);
}

}  // namespace heightconv::cli_testing
