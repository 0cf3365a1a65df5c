#pragma once

#include "picture/picture.h"

namespace heightconv {

// The picture shown at start: a 256 x 256 gray relief with every level 63..103.
Picture DefaultPicture();

}  // namespace heightconv
