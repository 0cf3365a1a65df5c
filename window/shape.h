#pragma once

#include <QWidget>
#include <cstdint>

namespace heightconv {

// A rectangle filled solid with one colour and drawn without an outline.
class TShape : public QWidget {
    Q_OBJECT
  public:
    explicit TShape(QWidget* parent, std::uint32_t brush_color);

    std::uint32_t BrushColor() const { return brushColor_; }
    void SetBrushColor(std::uint32_t color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::uint32_t brushColor_;
};

}  // namespace heightconv
