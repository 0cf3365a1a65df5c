#include "window/picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace heightconv {

PictureView::PictureView(QWidget* parent, Picture picture)
    : QWidget(parent), picture_(std::move(picture)) {
    setMouseTracking(true);
}

void PictureView::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_.Image());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    const int x = static_cast<int>(std::floor(position.x()));
    const int y = static_cast<int>(std::floor(position.y()));
    // Qt keeps delivering moves to the view while any button pressed on it is held; only the
    // left button keeps reporting once the pointer has left the view.
    const bool inside = rect().contains(x, y);
    if (inside || event->buttons().testFlag(Qt::LeftButton))
        emit MouseMoved(x, y);
}

}  // namespace heightconv
