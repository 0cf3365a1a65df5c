#pragma once

#include <QByteArrayView>
#include <QString>

namespace heightconv::metafile {

// Windows-1252 text as the 8-bit text records and WMF font names hold it.
QString FromAnsi(QByteArrayView text);

}  // namespace heightconv::metafile
