#pragma once

#include <QWidget>

#include "picture/picture.h"

namespace heightconv {

// Shows a picture at its natural size from the top-left corner and reports pointer movement
// in picture coordinates.
class PictureView : public QWidget {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent, Picture picture);

    const Picture& ShownPicture() const { return picture_; }
    void SetPicture(Picture picture);

  signals:
    // Over the view, and outside it while the left button pressed on the view is held.
    void MouseMoved(int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    Picture picture_;
};

}  // namespace heightconv
