#pragma once

#include <QWidget>
#include <cstdint>

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QResizeEvent;
class QToolButton;

namespace heightconv {

// A spin box for integers: a line edit with up/down arrows inside its right edge. It keeps
// whatever text arrives (pasted letters included); only losing the focus pulls an out-of-range
// value of a bounded box back to the nearest bound.
// Built from a line edit and two arrow buttons rather than on QAbstractSpinBox, whose validator
// refuses or fixes up any text that is not a number while it is typed or pasted.
class IntegerSpinBox : public QWidget {
    Q_OBJECT

  public:
    // Equal bounds make an unbounded box. The start value emits no TextChanged.
    IntegerSpinBox(QWidget* parent, int min_value, int max_value, int start_value);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    bool IsBounded() const { return minValue_ != maxValue_; }

    QString Text() const;
    // Setting the text the box already holds changes nothing and emits nothing.
    void SetText(const QString& text);
    // The text as an integer, or MinValue() when it is not one; never brought into the range.
    std::int32_t Value() const;

    QLineEdit* Editor() const;
    QAbstractButton* UpButton() const;
    QAbstractButton* DownButton() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // Once for every change of the text, whatever made it.
    void TextChanged(const QString& text);

  protected:
    // Keys sent to the box itself (not through its focus proxy) still reach the editor.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class FilteringEditor;

    void Step(int delta);
    void CorrectIntoRange();
    void LayOut();

    const int minValue_;
    const int maxValue_;
    FilteringEditor* const editor_;
    QToolButton* const upButton_;
    QToolButton* const downButton_;
};

}  // namespace heightconv
