// Decodes every picture in the given folders and prints one line per file: its outcome and a
// digest of its pixels. Run twice with the heap filled differently, the two listings must be
// the same; a pixel taken from memory the decoder never wrote would change the digest.
//
// usage: decode_determinism [--selector] FOLDER...
// Files are read by their extension; after --selector, folders hold fuzzer inputs whose first
// byte picks the format.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/error.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"

namespace {

using namespace heightconv;

constexpr std::uint64_t kFnvOffset = 14695981039346656037u;
constexpr std::uint64_t kFnvPrime = 1099511628211u;
constexpr int kFormats = 4;  // bmp, ico, emf, wmf: the fuzzer's order

std::uint64_t Mix(std::uint64_t digest, const uchar* bytes, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i)
        digest = (digest ^ bytes[i]) * kFnvPrime;
    return digest;
}

// Every pixel as the view would paint it, so that the digest does not depend on how the
// decoder chose to store them; row padding stays out.
std::uint64_t PixelDigest(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::uint64_t digest = kFnvOffset;
    for (int y = 0; y < argb.height(); ++y)
        digest = Mix(digest, argb.constScanLine(y), qsizetype{argb.width()} * 4);
    return digest;
}

std::string Describe(const Picture& picture) {
    static const char* const kKinds[] = {"bitmap", "icon", "metafile"};
    char line[96];
    std::snprintf(line, sizeof line, "%s %dx%d %016llx",
                  kKinds[static_cast<int>(picture.GetKind())], picture.Width(), picture.Height(),
                  static_cast<unsigned long long>(PixelDigest(picture.Image())));
    std::string text = line;
    if (picture.IsBitmap()) {
        // The sampled levels and the pointer readout go through their own pixel readers.
        LevelGrid levels{};
        SampleHeightmap(picture, levels);
        std::uint64_t digest = kFnvOffset;
        for (const auto& column : levels)
            digest = Mix(digest, reinterpret_cast<const uchar*>(column.data()), sizeof column);
        const Rgb corner = PixelColor(picture, picture.Width() - 1, picture.Height() - 1);
        std::snprintf(line, sizeof line, " levels %016llx corner %02x%02x%02x",
                      static_cast<unsigned long long>(digest), corner.r, corner.g, corner.b);
        text += line;
    }
    return text;
}

std::string Outcome(const QString& path, bool selector) {
    try {
        if (!selector)
            return Describe(LoadPicture(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "cannot read";
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return "empty";
        static const char* const kExtensions[kFormats] = {"bmp", "ico", "emf", "wmf"};
        const auto format = PictureFormatForExtension(
            QString::fromLatin1(kExtensions[static_cast<uchar>(bytes[0]) % kFormats]));
        return Describe(DecodePicture(bytes.sliced(1), *format));
    } catch (const Error& error) {
        return std::string("error: ") + error.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Metafile text needs fonts, and fonts need a GUI application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    bool selector = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--selector")) {
            selector = true;
            continue;
        }
        QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : paths) {
            if (!selector && !PictureFormatForExtension(QFileInfo(path).suffix()))
                continue;
            std::printf("%s: %s\n", qPrintable(path), Outcome(path, selector).c_str());
            ++files;
        }
    }
    std::fprintf(stderr, "%d files decoded\n", files);
    return files > 0 ? 0 : 1;
}
