// libFuzzer target for the picture decoders. The first byte picks the file extension (bmp, ico,
// emf, wmf), the rest is the file's content.

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/file_io.h"
#include "picture/bitmap/bmp_reader.h"
#include "picture/bitmap/byte_source.h"
#include "picture/image/bitmap_image.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"

namespace {

// The decoded pixels, or the message.
struct Outcome {
    QImage image;
    std::string message;
    bool operator==(const Outcome&) const = default;
};

template <typename Decode>
Outcome OutcomeOf(Decode decode) {
    try {
        return {decode(), {}};
    } catch (const heightconv::Error& error) {
        return {{}, error.what()};
    }
}

// A bitmap read from a file, as LoadPicture reads it, must decode as it did from memory.
void CheckFileAgrees(const QByteArray& bytes, const Outcome& from_memory) {
    const int fd = ::memfd_create("bitmap", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != bytes.size())
        __builtin_trap();
    const Outcome from_file = OutcomeOf([&] {
        // Reopened by its name, as the loader opens a picture.
        heightconv::InputFile input("/proc/self/fd/" + std::to_string(fd));
        heightconv::ByteSource file(input);
        return heightconv::ImageOf(heightconv::DecodeBitmapFile(file));
    });
    ::close(fd);
    if (!(from_file == from_memory))
        __builtin_trap();
}

}  // namespace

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
    const bool bitmap = *format == PictureFormat::Bitmap;
    try {
        const Picture picture = DecodePicture(bytes, *format);
        if (picture.IsBitmap()) {
            LevelGrid levels{};
            SampleHeightmap(picture, levels);
            PixelColor(picture, picture.Width() - 1, picture.Height() - 1);
        }
        if (bitmap)
            CheckFileAgrees(bytes, {picture.Image(), {}});
    } catch (const Error& error) {
        // A clear message is the expected outcome for most inputs.
        if (bitmap)
            CheckFileAgrees(bytes, {{}, error.what()});
    }
    return 0;
}
