#include "sources/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "sources/bmp_reader.h"
#include "sources/byte_source.h"
#include "sources/picture_decode.h"

namespace heightconv {
namespace {

constexpr char kNotABitmap[] = "Can only modify an image if it contains a bitmap";

// Reads pixels of one row without going through QImage::pixel, so that sampling a whole block
// stays cheap. Formats without a fast path are converted once, up front.
class RowReader {
  public:
    // Covers the top-left `width` x `height` pixels, which must lie inside the image.
    RowReader(const QImage& image, int width, int height) : image_(image) {
        switch (image.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32:
            case QImage::Format_RGB888:
                break;
            case QImage::Format_Mono:
            case QImage::Format_MonoLSB:
            case QImage::Format_Indexed8:
                table_ = image.colorTable();
                break;
            default:
                // Not premultiplied, so the colour of a translucent pixel survives.
                image_ = image.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
                break;
        }
    }

    // Pixels x .. x + count - 1 of row y.
    void Read(int x, int y, int count, Rgb* out) const {
        const uchar* line = image_.constScanLine(y);
        switch (image_.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32: {
                const auto* pixels = reinterpret_cast<const QRgb*>(line);
                for (int i = 0; i < count; ++i)
                    out[i] = FromQRgb(pixels[x + i]);
                break;
            }
            case QImage::Format_RGB888:
                for (int i = 0; i < count; ++i) {
                    const uchar* p = line + 3 * (x + i);
                    out[i] = {p[0], p[1], p[2]};
                }
                break;
            case QImage::Format_Indexed8:
                for (int i = 0; i < count; ++i)
                    out[i] = FromTable(line[x + i]);
                break;
            case QImage::Format_Mono:
                for (int i = 0; i < count; ++i) {
                    const int at = x + i;
                    out[i] = FromTable(line[at >> 3] >> (7 - (at & 7)) & 1);
                }
                break;
            case QImage::Format_MonoLSB:
                for (int i = 0; i < count; ++i) {
                    const int at = x + i;
                    out[i] = FromTable(line[at >> 3] >> (at & 7) & 1);
                }
                break;
            default:
                std::fill_n(out, count, Rgb{});
                break;
        }
    }

  private:
    static Rgb FromQRgb(QRgb color) {
        return {static_cast<std::uint8_t>(qRed(color)), static_cast<std::uint8_t>(qGreen(color)),
                static_cast<std::uint8_t>(qBlue(color))};
    }
    // An index past the table reads as black.
    Rgb FromTable(int index) const {
        return index < table_.size() ? FromQRgb(table_[index]) : Rgb{};
    }

    QImage image_;
    QList<QRgb> table_;
};

std::string SystemText(int error_number) {
    std::string text = std::system_category().message(error_number);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// An open picture file, closed on every path out of LoadPicture. The core opens and reads it;
// a picture reports a failure in words of its own: "Cannot open file "<path>". <reason>".
class PictureFile {
  public:
    // Refuses what is not a regular file, or is larger than `cap`.
    PictureFile(const QString& path, qint64 cap)
        : fullPath_(QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString()) {
        try {
            file_.emplace(QFile::encodeName(path).toStdString());
        } catch (const FileError& error) {
            throw CannotOpen(SystemText(error.ErrorNumber()));
        }
        if (!file_->IsRegular())
            throw CannotOpen("Not a regular file");
        if (file_->Size() > cap)
            throw CannotOpen(SystemText(EFBIG));
    }

    InputFile& file() { return *file_; }
    Error CannotOpen(const std::string& reason) const {
        return Error("Cannot open file \"" + fullPath_ + "\". " + reason);
    }

    // The whole content. The size may change while we read; the cap holds whatever it says.
    QByteArray ReadAll(qint64 cap) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(file_->Size()));
        std::array<std::byte, 65536> chunk;
        while (const std::size_t got = file_->ReadUpTo(chunk)) {
            if (bytes.size() + static_cast<qint64>(got) > cap)
                throw CannotOpen(SystemText(EFBIG));
            bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(got));
        }
        return bytes;
    }

  private:
    std::string fullPath_;
    std::optional<InputFile> file_;
};

}  // namespace

Picture DefaultPicture() {
    // A few broad hills and a hollow, scaled so the levels run exactly from 63 to 103. The hills
    // are wide enough that neighbouring pixels never differ by more than one level.
    struct Hill {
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

Picture LoadPicture(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    const std::optional<PictureFormat> format = PictureFormatForExtension(extension);
    if (!format)
        throw Error("Unknown picture file extension (." + extension.toStdString() + ")");
    // Bitmaps are decoded from the file as it is read, so a large one is never held twice;
    // icons and metafiles are small enough to read whole.
    const bool bitmap = *format == PictureFormat::Bitmap;
    const qint64 cap = bitmap ? kMaxPictureFileBytes : kMaxDrawingFileBytes;
    PictureFile file(path, cap);
    try {
        if (!bitmap)
            return DecodePicture(file.ReadAll(cap), *format);
        ByteSource source(file.file());
        return Picture(Picture::Kind::Bitmap, DecodeBitmapFile(source));
    } catch (const FileError& failure) {
        throw file.CannotOpen(SystemText(failure.ErrorNumber()));
    }
}

Rgb PixelColor(const Picture& picture, int x, int y) {
    if (!picture.isBitmap())
        throw Error(kNotABitmap);
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return {};
    Rgb color;
    RowReader(picture.image(), x + 1, y + 1).Read(x, y, 1, &color);
    return color;
}

void SampleHeightmap(const Picture& picture, LevelGrid& heightmap) {
    if (!picture.isBitmap())
        throw Error(kNotABitmap);
    const int width = std::min(picture.width(), kBlockSize);
    const int height = std::min(picture.height(), kBlockSize);
    for (auto& column : heightmap)
        column.fill(0);
    if (width <= 0 || height <= 0)
        return;

    const RowReader reader(picture.image(), width, height);
    std::array<Rgb, kBlockSize> row;
    for (int y = 0; y < height; ++y) {
        reader.Read(0, y, width, row.data());
        for (int x = 0; x < width; ++x)
            heightmap[x][y] = GrayLevel(row[x]);
    }
}

}  // namespace heightconv
