#pragma once

#include <QPushButton>

namespace heightconv {

// A push button that runs its command from the keyboard when it has the focus: Space, as every
// Qt button does, and Return or Enter as well. The window has no default button, so Return
// acts only on the button that has the focus.
class TButton : public QPushButton {
    Q_OBJECT
  public:
    TButton(const QString& caption, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace heightconv
