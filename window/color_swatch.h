#pragma once

#include <QColor>
#include <QWidget>

namespace heightconv {

// A rectangle filled solid with one colour and drawn without an outline.
class ColorSwatch : public QWidget {
    Q_OBJECT
  public:
    explicit ColorSwatch(QWidget* parent, const QColor& color);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

}  // namespace heightconv
