/*
 * Fills a widget with its stored colour; setting a different colour schedules a repaint, while
 * setting the same one does nothing.
 */
#include "window/color_swatch.h"

#include <QPainter>

namespace heightconv {

ColorSwatch::ColorSwatch(QWidget* parent, const QColor& color) : QWidget(parent), color_(color) {}

void ColorSwatch::SetColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}

}  // namespace heightconv
