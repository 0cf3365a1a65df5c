#pragma once

#include <QByteArrayView>
#include <QImage>

namespace heightconv {

// Draws an enhanced metafile (EMF) or a placeable Windows metafile (WMF) into a transparent
// picture of its natural size at 96 dpi. A metafile of no size gives a null image.
// Throws Error with messages::kMetafileNotValid, kMetafileTooLarge, kMetafileTooComplex or
// kStreamReadError.
QImage RenderMetafile(QByteArrayView bytes);

}  // namespace heightconv
