#pragma once

// What the picture and metafile tests read decoded pictures and failures with.

#include <QByteArray>
#include <QRgb>
#include <string>
#include <vector>

#include "picture/bitmap/pixel_levels.h"
#include "picture/picture.h"
#include "picture/picture_loading.h"

namespace heightconv::testing {

Rgb ToRgb(QRgb color);

// Every pixel's colour, top row first.
std::vector<Rgb> ColorsOf(const Picture& picture);

// The message of the heightconv::Error that decoding `bytes` as `format` throws, or "no error".
std::string MessageOfDecoding(const QByteArray& bytes, PictureFormat format);

// The message of the heightconv::Error that RenderMetafile throws for `bytes`, or "no error".
std::string MessageOfRendering(const QByteArray& bytes);

// A spoilt file and the message it must end in.
struct FaultCase {
    const char* name;
    QByteArray bytes;
    const char* message;
};

}  // namespace heightconv::testing
