#pragma once

#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "window/integer_spin_box.h"

namespace heightconv::testing {

// A window with the box and a push button beside it, at the sizes the main window uses.
struct SpinBoxForm {
    // Outlives the window: closing it can still move the focus and so change the box.
    QStringList changes;  // the text each TextChanged carried
    QWidget window;
    IntegerSpinBox* spin;
    QPushButton* button;

    SpinBoxForm(int min_value, int max_value, int start_value)
        : spin(new IntegerSpinBox(&window, min_value, max_value, start_value)),
          button(new QPushButton("Go", &window)) {
        spin->setGeometry(8, 8, 121, 22);
        button->setGeometry(140, 6, 75, 26);
        window.resize(230, 40);
        QObject::connect(spin, &IntegerSpinBox::TextChanged, spin,
                         [this](const QString& text) { changes << text; });
    }

    [[nodiscard]] bool Activate() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Focuses the box with the given text, and forgets the changes made so far.
    [[nodiscard]] bool Edit(const QString& text) {
        if (!Activate())
            return false;
        spin->setFocus();
        spin->SetText(text);
        changes.clear();
        return spin->Editor()->hasFocus();
    }
};

}  // namespace heightconv::testing
