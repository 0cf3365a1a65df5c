#include "cli_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "picture/picture.h"

namespace heightconv::cli_testing {

std::string Scratch::Path(const std::string& name) const {
    return folder_ + "/" + name;
}

std::string Scratch::Write(const std::string& name, const std::string& bytes) const {
    QFile file(QString::fromStdString(Path(name)));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return Path(name);
}

std::string Scratch::Read(const std::string& name) const {
    QFile file(QString::fromStdString(Path(name)));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

bool Scratch::Exists(const std::string& name) const {
    return QFile::exists(QString::fromStdString(Path(name)));
}

std::vector<std::string> Scratch::Names() const {
    std::vector<std::string> names;
    const auto entries = QDir(QString::fromStdString(folder_))
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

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
        bytes.push_back(static_cast<char>(sample & 0xFF));
        bytes.push_back(static_cast<char>(sample >> 8));
    }
    return bytes;
}

QImage RgbPicture(int width, int height, const std::function<QRgb(int x, int y)>& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    }
    return image;
}

QImage Grey16Picture(int width, int height, const std::function<std::uint16_t(int, int)>& sample) {
    QImage image(width, height, QImage::Format_Grayscale16);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = sample(x, y);
    }
    return image;
}

std::string PictureBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

namespace {

std::string BytesOf(const HeightStore& store) {
    const auto bytes = ConversionFileBytes(store);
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
                                    const std::function<QRgb(int x, int y)>& colour) {
    auto levels = std::make_unique<LevelGrid>();
    for (int x = 0; x < std::min(width, kBlockSize); ++x) {
        for (int y = 0; y < std::min(height, kBlockSize); ++y) {
            const QRgb c = colour(x, y);
            (*levels)[x][y] =
                GrayLevel({static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                           static_cast<std::uint8_t>(qBlue(c))});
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

}  // namespace heightconv::cli_testing
