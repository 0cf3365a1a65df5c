#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "picture/bitmap/picture_file.h"
#include "picture/picture.h"

// The dispatcher: a picture file's extension chooses its decoder (bitmap, icon or metafile).
namespace heightconv {

// Reads a bmp, ico, emf or wmf file chosen by its extension. Throws Error with the user's
// message on failure.
Picture LoadPicture(const QString& path);

// "bmp", "ico", "emf" or "wmf" in any case; nullopt for anything else.
std::optional<PictureFormat> PictureFormatForExtension(const QString& extension);

// Reads a picture file of that format whatever its name says. Throws Error as LoadPicture does.
Picture LoadPicture(const QString& path, PictureFormat format);

// Decodes the whole content of a picture file. Throws Error with the user's message when the
// bytes are not a picture of that format.
Picture DecodePicture(const QByteArray& bytes, PictureFormat format);

}  // namespace heightconv
