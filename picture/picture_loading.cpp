#include "picture/picture_loading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "core/error.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "picture/bitmap/bmp_reader.h"
#include "picture/bitmap/byte_source.h"
#include "picture/bitmap/picture_limits.h"
#include "picture/icon_reader.h"
#include "picture/metafile/metafile.h"

namespace heightconv {
namespace {

std::string WithoutFullStop(std::string text) {
    // Windows ends its texts with a full stop and a line end.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '.' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The system's own words for its error number (errno, or on Windows GetLastError's code).
std::string SystemText(int error_number) {
    return WithoutFullStop(std::system_category().message(error_number));
}

// The C library's words for an errno value, on every system.
std::string ErrnoText(int error_number) {
    return WithoutFullStop(std::generic_category().message(error_number));
}

// An open picture file, closed on every path out of LoadPicture. The core opens and reads it;
// a picture reports a failure in words of its own: "Cannot open file "<path>". <reason>".
class PictureFile {
  public:
    // Refuses what is not a regular file, or is larger than `cap`.
    PictureFile(const QString& path, qint64 cap)
        : fullPath_(QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString()) {
        try {
            file_.emplace(path.toStdString());
        } catch (const FileError& error) {
            throw CannotOpen(SystemText(error.ErrorNumber()));
        }
        if (!file_->IsRegular())
            throw CannotOpen(messages::kNotARegularFile);
        if (file_->Size() > cap)
            throw CannotOpen(ErrnoText(EFBIG));
    }

    InputFile& File() { return *file_; }
    Error CannotOpen(const std::string& reason) const {
        return Error(messages::CannotOpenPicture(fullPath_, reason));
    }

    // The whole content. The size may change while we read; the cap holds whatever it says.
    QByteArray ReadAll(qint64 cap) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(file_->Size()));
        std::array<std::byte, 65536> chunk;
        while (const std::size_t got = file_->ReadUpTo(chunk)) {
            if (bytes.size() + static_cast<qint64>(got) > cap)
                throw CannotOpen(ErrnoText(EFBIG));
            bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(got));
        }
        return bytes;
    }

  private:
    std::string fullPath_;
    std::optional<InputFile> file_;
};

}  // namespace

std::optional<PictureFormat> PictureFormatForExtension(const QString& extension) {
    const auto is = [&extension](const char* name) {
        return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("bmp"))
        return PictureFormat::Bitmap;
    if (is("ico"))
        return PictureFormat::Icon;
    if (is("emf") || is("wmf"))
        return PictureFormat::Metafile;
    return std::nullopt;
}

Picture DecodePicture(const QByteArray& bytes, PictureFormat format) {
    switch (format) {
        case PictureFormat::Bitmap:
            return Picture(Picture::Kind::Bitmap, DecodeBitmapFile(bytes));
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
    const bool bitmap = format == PictureFormat::Bitmap;
    const qint64 cap = bitmap ? kMaxPictureFileBytes : kMaxDrawingFileBytes;
    PictureFile file(path, cap);
    try {
        if (!bitmap)
            return DecodePicture(file.ReadAll(cap), format);
        ByteSource source(file.File());
        return Picture(Picture::Kind::Bitmap, DecodeBitmapFile(source));
    } catch (const FileError& failure) {
        throw file.CannotOpen(SystemText(failure.ErrorNumber()));
    }
}

}  // namespace heightconv
