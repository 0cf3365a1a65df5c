#pragma once

#include <QByteArrayView>
#include <QImage>

namespace heightconv {

// The first image of a whole .ico file. Throws Error with messages::kIconNotValid,
// kIconTooLarge or kStreamReadError.
QImage DecodeIcon(QByteArrayView file);

}  // namespace heightconv
