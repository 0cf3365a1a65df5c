/*
 * Checks the integer spin box as a user meets it: the number read from its text, the correction
 * when the focus leaves, stepping by key and arrow, and the placing of its parts. Most tests build
 * a SpinBoxForm, put text in through Edit and send key or mouse events; form.changes collects the
 * texts the box reports and shows whether a change was announced. Bounds count only when they
 * differ: 0..0 and 5..5 both leave the box unbounded.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <climits>

#include "spin_box_form.h"
#include "window/integer_spin_box.h"

using heightconv::IntegerSpinBox;
using heightconv::testing::SpinBoxForm;

namespace {

// Records why the watched widget lost the focus.
class FocusOutRecorder : public QObject {
  public:
    // One entry per FocusOut event, in order of arrival, so an unwanted second loss shows up as
    // well.
    QList<Qt::FocusReason> reasons;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            reasons << static_cast<QFocusEvent*>(event)->reason();
        }
        // The base class returns false, so the event still reaches the watched editor and the box
        // reacts as it would without the recorder.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Qt Test runs a slot once for each row its _data partner adds; ButtonClickReadsCorrectedValue has
// no partner and runs once.
class IntegerSpinBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void StartState_data();
    void StartState();
    void ReadsValue_data();
    void ReadsValue();
    void FocusOutCorrection_data();
    void FocusOutCorrection();
    void PopupOrOtherWindowIsNoFocusLoss_data();
    void PopupOrOtherWindowIsNoFocusLoss();
    void ButtonClickReadsCorrectedValue();
    void Stepping_data();
    void Stepping();
    void HeldArrowRepeats_data();
    void HeldArrowRepeats();
    void Layout_data();
    void Layout();
};

void IntegerSpinBoxTest::StartState_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<QString>("text");

    QTest::newRow("bounded") << 1 << 256 << 63 << "63";
    QTest::newRow("unbounded") << 0 << 0 << 0 << "0";
    QTest::newRow("negative") << -100 << 100 << -7 << "-7";
    // Construction does not bring the start value into the range; that is left to focus loss and
    // stepping.
    QTest::newRow("start outside the range is kept") << 1 << 256 << 300 << "300";
}

void IntegerSpinBoxTest::StartState() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(int, startValue);
    QFETCH(QString, text);

    SpinBoxForm form(minValue, maxValue, startValue);
    // Qt reports no focus widget while none of the program's windows is active, so the form must
    // be active before the focus is checked.
    QVERIFY(form.Activate());
    QCOMPARE(form.spin->Text(), text);
    QCOMPARE(form.spin->Value(), startValue);
    QCOMPARE(form.spin->MinValue(), minValue);
    QCOMPARE(form.spin->MaxValue(), maxValue);

    // Focus on the box lands in its editor, and an untouched box emits nothing.
    form.spin->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.spin->Editor());
    // Pending events are delivered first, so that a change announced late would be caught too.
    QCoreApplication::processEvents();
    QCOMPARE(form.changes, QStringList());
}

void IntegerSpinBoxTest::ReadsValue_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    struct Case {
        const char* text;
        int bounded;    // read by a 1..256 box
        int unbounded;  // read by a 0..0 box
    };
    // Text that is not a whole 32-bit number reads as 1, the lower bound, in the bounded box and
    // as 0 in the unbounded one: "2147483648" is one above INT_MAX and gives 1 and 0. Leading
    // blanks are accepted, a trailing one is not. The prefixes "$", "x" and "0x" mark hexadecimal,
    // so "$10" is 16.
    const Case cases[] = {
        {"63", 63, 63},
        {"300", 300, 300},  // reading never brings the value into the range
        {"-5", -5, -5},
        {"+7", 7, 7},
        {"  12", 12, 12},
        {"$10", 16, 16},
        {"x10", 16, 16},
        {"0x1F", 31, 31},
        {"-0x10", -16, -16},
        {"2147483647", INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN},
        {"", 1, 0},
        {"-", 1, 0},
        {"1.5", 1, 0},
        {"12 ", 1, 0},
        {"2147483648", 1, 0},
        {"abc", 1, 0},
    };
    for (const Case& c : cases) {
        QTest::addRow("'%s' bounded", c.text) << 1 << 256 << c.text << c.bounded;
        QTest::addRow("'%s' unbounded", c.text) << 0 << 0 << c.text << c.unbounded;
    }
}

void IntegerSpinBoxTest::ReadsValue() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QFETCH(int, value);

    IntegerSpinBox spin(nullptr, minValue, maxValue, minValue);
    spin.SetText(text);
    QCOMPARE(spin.Value(), value);
    // Reading must not rewrite the text: "$10" reads as 16 and stays "$10".
    QCOMPARE(spin.Text(), text);
}

void IntegerSpinBoxTest::FocusOutCorrection_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("corrected");

    struct Case {
        const char* name;
        int minValue;
        int maxValue;
        const char* text;
        const char* corrected;
    };
    // The text is replaced only when it reads as a number outside the range, and then by the
    // nearer bound in decimal: "$FFF" is 4095 and becomes "256", and 0 in the range -10..-5
    // becomes "-5". Text that cannot be read stays, though Value() gives a number for it.
    const Case cases[] = {
        {"in range", 1, 256, "63", "63"},
        {"at the minimum", 1, 256, "1", "1"},
        {"at the maximum", 1, 256, "256", "256"},
        {"above", 1, 256, "300", "256"},
        {"zero below", 1, 256, "0", "1"},
        {"negative below", 1, 256, "-5", "1"},
        {"hex above", 1, 256, "$FFF", "256"},
        {"hex in range is kept", 1, 256, "$10", "$10"},
        {"spaced in range is kept", 1, 256, "  12", "  12"},
        {"empty is kept", 1, 256, "", ""},
        {"sign alone is kept", 1, 256, "-", "-"},
        {"decimal is kept", 1, 256, "1.5", "1.5"},
        {"letters are kept", 1, 256, "abc", "abc"},
        {"beyond 32 bits is kept", 1, 256, "99999999999", "99999999999"},
        {"negative range below", -10, -5, "-20", "-10"},
        {"negative range above", -10, -5, "0", "-5"},
        {"unbounded large", 0, 0, "99999", "99999"},
        {"unbounded negative", 0, 0, "-5", "-5"},
        {"unbounded letters", 0, 0, "hello", "hello"},
        {"equal nonzero bounds are unbounded", 5, 5, "300", "300"},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.name) << c.minValue << c.maxValue << c.text << c.corrected;
    }
}

void IntegerSpinBoxTest::FocusOutCorrection() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QFETCH(QString, corrected);

    SpinBoxForm form(minValue, maxValue, minValue);
    QVERIFY(form.Edit(text));
    // Tab takes the focus to the form's button, which is a real loss of focus for the editor.
    QTest::keyClick(form.spin->Editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.button);
    QCOMPARE(form.spin->Text(), corrected);
    // A correction is announced once, with the new text: "300" leaves the single entry "256",
    // while "$10" leaves none. Text put in by Edit does not count as a change.
    QCOMPARE(form.changes, corrected == text ? QStringList() : QStringList{corrected});
}

void IntegerSpinBoxTest::PopupOrOtherWindowIsNoFocusLoss_data() {
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("reason");

    QTest::newRow("popup") << true << int{Qt::PopupFocusReason};
    QTest::newRow("other window") << false << int{Qt::ActiveWindowFocusReason};
}

// The user has not left the box when a menu pops up over it or another window comes to the
// front; the focus comes straight back.
void IntegerSpinBoxTest::PopupOrOtherWindowIsNoFocusLoss() {
    QFETCH(bool, popup);
    QFETCH(int, reason);

    SpinBoxForm form(1, 256, 1);
    // 300 lies above the range, so a correction made by mistake would show as "256".
    QVERIFY(form.Edit("300"));
    FocusOutRecorder recorder;
    // Installed after Edit, so focus moves made while the text was put in are not recorded.
    form.spin->Editor()->installEventFilter(&recorder);

    QMenu menu;
    menu.addAction("Paste");
    QWidget other;
    if (popup) {
        // popup returns at once, where exec would block until the menu closed.
        menu.popup(form.spin->mapToGlobal(QPoint(0, form.spin->height())));
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    // The wait allows for a late focus event. It also proves that the editor did lose the focus;
    // without that the two checks below would pass for nothing.
    QTRY_COMPARE(recorder.reasons, QList<Qt::FocusReason>{Qt::FocusReason(reason)});
    QCOMPARE(form.spin->Text(), "300");
    QCOMPARE(form.changes, QStringList());
}

// Qt moves the focus to a push button on mouse press, so its clicked handler reads the
// corrected value.
void IntegerSpinBoxTest::ButtonClickReadsCorrectedValue() {
    SpinBoxForm form(1, 255, 10);
    QVERIFY(form.Edit("10"));
    // With the old text selected, the typed 0 replaces it; otherwise the 0 would be added to "10".
    form.spin->Editor()->selectAll();
    QTest::keyClicks(form.spin->Editor(), "0");
    // The text is still out of range here: typing alone triggers no correction.
    QCOMPARE(form.spin->Text(), "0");

    QList<int> read;
    QObject::connect(form.button, &QPushButton::clicked, form.button,
                     [&] { read << form.spin->Value(); });
    QTest::mouseClick(form.button, Qt::LeftButton);
    // The handler reads once and gets 1, the lower bound, so the correction ran before clicked was
    // emitted.
    QCOMPARE(read, QList<int>{1});
    QCOMPARE(form.spin->Text(), "1");
}

void IntegerSpinBoxTest::Stepping_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("arrow");  // click on the arrow button, or the Up/Down key
    QTest::addColumn<QString>("stepped");

    struct Case {
        const char* name;
        int minValue;
        int maxValue;
        const char* text;
        bool up;
        const char* stepped;
    };
    // The expected texts follow from reading the value, moving it by one and then bringing it into
    // the range. "300" down is 299 and becomes 256; "abc" reads as 1, so up gives 2; an empty text
    // down is 0 and becomes 1. An unbounded box wraps at the ends of the 32-bit range, and
    // "$FFFFFFFF" reads as -1, so up gives 0.
    const Case cases[] = {
        {"up in range", 1, 256, "10", true, "11"},
        {"down in range", 1, 256, "10", false, "9"},
        {"up at the maximum", 1, 256, "256", true, "256"},
        {"down at the minimum", 1, 256, "1", false, "1"},
        {"down from the maximum", 1, 256, "256", false, "255"},
        {"up from above", 1, 256, "300", true, "256"},
        {"down from above", 1, 256, "300", false, "256"},
        {"up from below", 1, 256, "-5", true, "1"},
        {"down from below", 1, 256, "0", false, "1"},
        {"up from letters", 1, 256, "abc", true, "2"},
        {"down from empty", 1, 256, "", false, "1"},
        {"up from hex", 1, 256, "$10", true, "17"},
        {"down in a negative range", -10, -5, "-6", false, "-7"},
        {"unbounded up", 0, 0, "99999", true, "100000"},
        {"unbounded down below zero", 0, 0, "0", false, "-1"},
        {"unbounded up from empty", 0, 0, "", true, "1"},
        {"unbounded up at the 32-bit top wraps", 0, 0, "2147483647", true, "-2147483648"},
        {"unbounded down at the 32-bit bottom wraps", 0, 0, "-2147483648", false, "2147483647"},
        {"unbounded up from hex all ones", 0, 0, "$FFFFFFFF", true, "0"},
    };
    for (const Case& c : cases) {
        // Key and arrow must give the same result, so each case becomes two rows.
        for (const bool arrow : {false, true}) {
            QTest::addRow("%s, %s", c.name, arrow ? "arrow" : "key")
                << c.minValue << c.maxValue << c.text << c.up << arrow << c.stepped;
        }
    }
}

void IntegerSpinBoxTest::Stepping() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(bool, arrow);
    QFETCH(QString, stepped);

    SpinBoxForm form(minValue, maxValue, minValue);
    QVERIFY(form.Edit(text));
    if (arrow) {
        // Clicked where the user sees it, so the arrow must lie on top of the editor.
        const QAbstractButton* button = up ? form.spin->UpButton() : form.spin->DownButton();
        // The button's geometry is relative to the box and has to be mapped to the window. The
        // click goes to the window's handle, which leaves Qt to find the widget under that point.
        const QPoint centre = form.spin->mapTo(&form.window, button->geometry().center());
        QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, {}, centre);
    } else {
        QTest::keyClick(form.spin->Editor(), up ? Qt::Key_Up : Qt::Key_Down);
    }
    QCOMPARE(form.spin->Text(), stepped);
    // A step that leaves the text as it was announces nothing, as with "256" up in 1..256.
    QCOMPARE(form.changes, stepped == text ? QStringList() : QStringList{stepped});
    // Clicking an arrow must not take the focus from the editor, as that would count as leaving
    // the box.
    QCOMPARE(QApplication::focusWidget(), form.spin->Editor());
}

void IntegerSpinBoxTest::HeldArrowRepeats_data() {
    QTest::addColumn<bool>("up");
    QTest::newRow("up") << true;
    QTest::newRow("down") << false;
}

void IntegerSpinBoxTest::HeldArrowRepeats() {
    QFETCH(bool, up);

    // Starting in the middle of a wide range leaves room for many steps either way before a bound
    // stops them.
    SpinBoxForm form(1, 1000, 500);
    QVERIFY(form.Edit("500"));
    QAbstractButton* button = up ? form.spin->UpButton() : form.spin->DownButton();
    QTest::mousePress(button, Qt::LeftButton);
    // The wait keeps events running while the button is held; a second change can only come from
    // the repeat.
    QTRY_VERIFY(form.changes.size() > 1);
    QTest::mouseRelease(button, Qt::LeftButton);

    // One unit per step, each step one change.
    const int steps = int(form.changes.size());
    QCOMPARE(form.spin->Value(), up ? 500 + steps : 500 - steps);
}

void IntegerSpinBoxTest::Layout_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("121 x 22") << 121;
    QTest::newRow("73 x 22") << 73;
}

void IntegerSpinBoxTest::Layout() {
    QFETCH(int, width);

    SpinBoxForm form(0, 0, 0);
    form.spin->setGeometry(8, 8, width, 22);
    // A long text drives the cursor to the right end of the editor, where it would run under the
    // arrows if no room were kept for them.
    QVERIFY(form.Edit("12345678901234567890"));
    const QRect box = form.spin->rect();
    const QRect up = form.spin->UpButton()->geometry();
    const QRect down = form.spin->DownButton()->geometry();

    // The editor fills the whole box, so the arrows lie over its right end and not beside it.
    QCOMPARE(form.spin->Editor()->geometry(), box);
    QVERIFY(box.contains(up) && box.contains(down));
    QCOMPARE(up.left(), down.left());
    QCOMPARE(up.width(), down.width());
    // QRect::bottom() is the last row inside the rectangle, so arrows that touch still pass: rows
    // 2 to 10 and a lower arrow starting at 11 give 10 < 11.
    QVERIFY(up.bottom() < down.top());
    QVERIFY(box.right() - up.right() <= 3);  // at the right edge, inside the frame
    // At a height of 22 the two arrows together must take up at least 16 pixels.
    QVERIFY(up.height() + down.height() >= box.height() - 6);
    // Integer division sets the upper limit: 40 pixels for the box of width 121, 24 for the one of
    // 73.
    QVERIFY(up.width() >= 10 && up.width() <= box.width() / 3);
    // The end of a long text stays clear of the arrows. QLineEdit scrolls its text when it
    // paints, and its cursor rectangle reaches 5 pixels either side of the cursor.
    form.spin->Editor()->repaint();
    // QLineEdit's own cursorRect() is protected; the input method query gives the rectangle from
    // outside. Its centre is compared because the rectangle is wider than the cursor.
    const QRect cursor = form.spin->Editor()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY2(cursor.center().x() < up.left(), qPrintable(QString::number(cursor.center().x())));
}

QTEST_MAIN(IntegerSpinBoxTest)
#include "integer_spin_box_test.moc"
