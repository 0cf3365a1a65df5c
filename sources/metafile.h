#pragma once

// The metafile renderer lives in picture/metafile/; the picture decoder still includes it here.
#include "picture/metafile/metafile.h"
