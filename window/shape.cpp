/*
 * Fills the widget with one stored colour, scheduling a repaint only when that colour changes.
 */
#include "window/shape.h"

#include <QPainter>

namespace heightconv {

TShape::TShape(QWidget* parent, std::uint32_t brush_color)
    : QWidget(parent), brushColor_(brush_color) {}

void TShape::SetBrushColor(std::uint32_t color) {
    if (color == brushColor_)
        return;
    brushColor_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Red is the lowest byte, so 0x0000FF paints red and 0xFF0000 blue; the top byte is ignored.
    const QColor fill(brushColor_ & 0xFF, brushColor_ >> 8 & 0xFF, brushColor_ >> 16 & 0xFF);
    painter.fillRect(rect(), fill);
}

}  // namespace heightconv
