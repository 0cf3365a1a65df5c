#include "window/integer_spin_box.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "core/integer_text.h"

namespace heightconv {
namespace {

// Lower bound first, so that even a box built with min > max has one answer.
std::int64_t IntoRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// Control characters are the text of editing keys (Backspace, Return, Ctrl+letter codes);
// QLineEdit never inserts them, so they need no filtering.
bool IsTypeable(QChar c) {
    return c.category() == QChar::Other_Control || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'-';
}

// What typing may bring into the box. The locale's decimal separator (and no other) is let
// through although no integer text holds one: the box then reads as its minimum, as with any
// other bad text.
QString TypeableOnly(const QString& text) {
    const QString point = QLocale().decimalPoint();
    QString kept;
    for (qsizetype i = 0; i < text.size();) {
        if (!point.isEmpty() && QStringView(text).sliced(i).startsWith(point)) {
            kept += point;
            i += point.size();
            continue;
        }
        const QChar c = text[i++];
        if (IsTypeable(c))
            kept += c;
    }
    return kept;
}

// QLineEdit takes Ctrl and Ctrl+Shift combinations as commands, never as text, and QtTest
// sends Ctrl+A with the text "a": such keys must reach the editor untouched.
bool IsCommand(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return modifiers == Qt::ControlModifier ||
           modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

class IntegerSpinBox::FilteringEditor : public QLineEdit {
  public:
    explicit FilteringEditor(IntegerSpinBox* owner) : QLineEdit(owner), owner_(owner) {}

    // The key event this editor ignored last, which Qt now hands on to the box.
    const QKeyEvent* passedOn = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            owner_->Step(event->key() == Qt::Key_Up ? 1 : -1);
            event->accept();
            return;
        }
        if (!IsCommand(*event) && TypeableOnly(event->text()) != event->text()) {
            event->accept();  // swallowed: a stray letter must not reach the window either
            return;
        }
        QLineEdit::keyPressEvent(event);
        passedOn = event->isAccepted() ? nullptr : event;
    }

    // Input methods commit text without key events; the same characters are kept.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString typed = TypeableOnly(event->commitString());
        if (typed == event->commitString()) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        filtered.setCommitString(typed, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
        event->setAccepted(filtered.isAccepted());
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // Our own context menu opening, or another window becoming active, does not mean the
        // user has left the box: the focus comes straight back to it.
        if (event->reason() != Qt::PopupFocusReason &&
            event->reason() != Qt::ActiveWindowFocusReason) {
            owner_->CorrectIntoRange();
        }
    }

  private:
    IntegerSpinBox* const owner_;
};

IntegerSpinBox::IntegerSpinBox(QWidget* parent, int min_value, int max_value, int start_value)
    : QWidget(parent),
      minValue_(min_value),
      maxValue_(max_value),
      editor_(new FilteringEditor(this)),
      upButton_(MakeArrow(this, Qt::UpArrow)),
      downButton_(MakeArrow(this, Qt::DownArrow)) {
    editor_->setText(QString::number(start_value));
    setFocusPolicy(editor_->focusPolicy());
    setFocusProxy(editor_);
    setSizePolicy(editor_->sizePolicy());
    // The arrows sit on top of the editor's right end; the text must stop short of them.
    editor_->setTextMargins(0, 0, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                            0);
    upButton_->raise();
    downButton_->raise();

    // Connected only now: the start value is no change.
    connect(editor_, &QLineEdit::textChanged, this, &IntegerSpinBox::TextChanged);
    // Pressed, not clicked: the first step comes on the press, and letting go after a run of
    // repeats adds none.
    connect(upButton_, &QAbstractButton::pressed, this, [this] { Step(1); });
    connect(downButton_, &QAbstractButton::pressed, this, [this] { Step(-1); });
    LayOut();
}

QString IntegerSpinBox::Text() const {
    return editor_->text();
}

void IntegerSpinBox::SetText(const QString& text) {
    // QLineEdit stays silent on an identical text too, but would still reset the cursor and
    // the undo history.
    if (text == editor_->text())
        return;
    editor_->setText(text);
}

std::int32_t IntegerSpinBox::Value() const {
    return ReadSpinBoxValue(Text().toStdString(), minValue_);
}

QLineEdit* IntegerSpinBox::Editor() const {
    return editor_;
}

QAbstractButton* IntegerSpinBox::UpButton() const {
    return upButton_;
}

QAbstractButton* IntegerSpinBox::DownButton() const {
    return downButton_;
}

QSize IntegerSpinBox::sizeHint() const {
    return editor_->sizeHint();
}

QSize IntegerSpinBox::minimumSizeHint() const {
    return editor_->minimumSizeHint();
}

void IntegerSpinBox::keyPressEvent(QKeyEvent* event) {
    // A key the editor ignored is on its way to the window: handing it back would act twice
    // (Return would emit returnPressed again).
    if (std::exchange(editor_->passedOn, nullptr) == event) {
        event->ignore();
        return;
    }
    // QObject::event is public; QLineEdit's own handlers are not.
    static_cast<QObject*>(editor_)->event(event);
    editor_->passedOn = nullptr;
}

void IntegerSpinBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void IntegerSpinBox::Step(int delta) {
    if (IsBounded()) {
        SetText(QString::number(IntoRange(std::int64_t{Value()} + delta, minValue_, maxValue_)));
        return;
    }
    // An unbounded box steps in 32-bit arithmetic: past the top it wraps to the bottom.
    const auto stepped = static_cast<std::uint32_t>(Value()) + static_cast<std::uint32_t>(delta);
    SetText(QString::number(static_cast<std::int32_t>(stepped)));
}

void IntegerSpinBox::CorrectIntoRange() {
    if (!IsBounded())
        return;
    const std::int32_t value = Value();
    const std::int64_t bounded = IntoRange(value, minValue_, maxValue_);
    if (bounded != value)
        SetText(QString::number(bounded));
}

void IntegerSpinBox::LayOut() {
    editor_->setGeometry(rect());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, editor_);
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    const int arrow_width = std::min(editor_->textMargins().right(), inside.width() / 2);
    const int up_height = (inside.height() + 1) / 2;
    const int left = inside.right() + 1 - arrow_width;
    upButton_->setGeometry(left, inside.top(), arrow_width, up_height);
    downButton_->setGeometry(left, inside.top() + up_height, arrow_width,
                             inside.height() - up_height);
}

}  // namespace heightconv
