#pragma once

#include <QPushButton>

namespace heightconv {

// A push button (Qt's "command button") that runs its command from the keyboard when it has the
// focus: Space, as every Qt button does, and Return or Enter as well. The window has no default
// button, so Return acts only on the button that has the focus.
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    CommandButton(const QString& caption, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace heightconv
