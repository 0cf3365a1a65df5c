#pragma once

#include <QBrush>
#include <QPen>
#include <optional>

#include "picture/metafile/gdi_objects.h"

// Metafile pens and brushes as Qt draws them.
namespace heightconv::metafile {

// `pixels_per_unit` maps the logical width and dash lengths of a geometric pen onto the picture.
QPen QtPen(const Pen& pen, double pixels_per_unit);

// Nothing for a null brush.
std::optional<QBrush> QtBrush(const Brush& brush);

}  // namespace heightconv::metafile
