#include "picture/picture_loading.h"

#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "picture/bitmap/bmp_reader.h"
#include "picture/bitmap/picture_bytes.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/icon_reader.h"
#include "picture/image/bitmap_image.h"
#include "picture/metafile/metafile.h"

namespace heightconv {
namespace {

// The whole content of a picture file. The size may change while we read; the cap holds
// whatever it says.
QByteArray ReadAll(PictureFile& file, qint64 cap) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(file.File().Size()));
    std::array<std::byte, 65536> chunk;
    while (const std::size_t got = file.File().ReadUpTo(chunk)) {
        if (bytes.size() + static_cast<qint64>(got) > cap)
            throw file.CannotOpen(ErrnoText(EFBIG));
        bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(got));
    }
    return bytes;
}

}  // namespace

std::optional<PictureFormat> PictureFormatForExtension(const QString& extension) {
    // The four names are ASCII, which only ASCII letters match in any case.
    return PictureFormatForExtension(extension.toStdString());
}

Picture DecodePicture(const QByteArray& bytes, PictureFormat format) {
    switch (format) {
        case PictureFormat::Bitmap:
            return Picture(Picture::Kind::Bitmap, ImageOf(DecodeBitmapFile(BytesOf(bytes))));
        case PictureFormat::Icon:
            return Picture(Picture::Kind::Icon, DecodeIcon(bytes));
        case PictureFormat::Metafile:
            return Picture(Picture::Kind::Metafile, RenderMetafile(bytes));
    }
    throw Error(messages::kUnknownPictureFormat);
}

Picture LoadPicture(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    const std::optional<PictureFormat> format = PictureFormatForExtension(extension);
    if (!format)
        throw Error(messages::UnknownPictureExtension(extension.toStdString()));
    return LoadPicture(path, *format);
}

Picture LoadPicture(const QString& path, PictureFormat format) {
    // Bitmaps are decoded from the file as it is read, so a large one is never held twice;
    // icons and metafiles are small enough to read whole.
    const std::string file_name = path.toStdString();  // UTF-8, as the core takes paths
    if (format == PictureFormat::Bitmap)
        return Picture(Picture::Kind::Bitmap, ImageOf(LoadBitmapFile(file_name)));
    PictureFile file(file_name, kMaxDrawingFileBytes);
    try {
        return DecodePicture(ReadAll(file, kMaxDrawingFileBytes), format);
    } catch (const FileError& failure) {
        throw file.CannotOpen(SystemText(failure.ErrorNumber()));
    }
}

}  // namespace heightconv
