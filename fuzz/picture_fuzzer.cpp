// libFuzzer target for the picture decoders. The first byte picks the file extension (bmp, ico,
// emf, wmf), the rest is the file's content.

#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

#include "core/error.h"
#include "sources/picture.h"
#include "sources/picture_decode.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Metafile text needs fonts, and fonts need a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Qt's warnings about broken files would only drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace heightconv;
    if (size == 0)
        return 0;
    static const char* const kExtensions[] = {"bmp", "ico", "emf", "wmf"};
    const auto format = PictureFormatForExtension(QString::fromLatin1(kExtensions[data[0] % 4]));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    try {
        const Picture picture = DecodePicture(bytes, *format);
        if (picture.isBitmap()) {
            LevelGrid levels{};
            SampleHeightmap(picture, levels);
            PixelColor(picture, picture.width() - 1, picture.height() - 1);
        }
    } catch (const Error&) {
        // A clear message is the expected outcome for most inputs.
    }
    return 0;
}
