/*
 * Checks what an integer spin box does with keys, input method text, pastes and focus changes.
 * Each test builds its own form with a range of 1 to 256, sends events to the box or to its inner
 * editor, and compares the text and, in some tests, the list of changes the form has recorded. The
 * default locale and the clipboard are shared by the whole process, so a test that depends on one
 * sets it first.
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

class IntegerSpinBoxTypingTest : public QObject {
    Q_OBJECT

  private slots:
    void TypingFilter_data();
    void TypingFilter();
    void InputMethodCommitIsFiltered();
    void EditingKeysWork();
    void PasteArrivesIntact_data();
    void PasteArrivesIntact();
    void ChangeCounts();
    void IgnoredKeysPassOnOnce();
};

void IntegerSpinBoxTypingTest::TypingFilter_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    struct Case {
        const char* name;
        bool german;  // else the C locale
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"digits", false, "1234567890", "1234567890"},
        {"letters swallowed", false, "1a2", "12"},
        {"signs", false, "+-5", "+-5"},
        {"dot, the C locale's separator", false, "1.5", "1.5"},
        {"comma is no separator here", false, "1,5", "15"},
        {"locale's comma", true, "1,5", "1,5"},
        {"dot swallowed beside the locale's comma", true, "1.5", "15"},
        {"space and hex prefixes swallowed", false, " $x1F", "1"},
        {"other symbols swallowed", false, "*/=e%_", ""},
    };
    for (const Case& c : cases) {
        const QLocale locale =
            c.german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::C);
        QTest::newRow(c.name) << locale << c.keys << c.text;
    }
}

void IntegerSpinBoxTypingTest::TypingFilter() {
    QFETCH(QLocale, locale);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    // A default-constructed QLocale copies the current default. The guard puts it back even when a
    // failed QCOMPARE returns early, so a German row cannot leak its comma into later tests.
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });

    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit(""));
    QTest::keyClicks(form.spin->Editor(), keys);
    QCOMPARE(form.spin->Text(), text);
    QCOMPARE(form.changes.size(), text.size());  // a swallowed key changes nothing
}

void IntegerSpinBoxTypingTest::InputMethodCommitIsFiltered() {
    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit(""));
    // Composed text reaches the editor as an event of its own and not as key presses, so a filter
    // on keys alone would let the "a" of "1a-2" through.
    QInputMethodEvent commit;
    commit.setCommitString("1a-2");
    QCoreApplication::sendEvent(form.spin->Editor(), &commit);
    QCOMPARE(form.spin->Text(), "1-2");
}

// QtTest sends Ctrl+A with the text "a": the filter must let commands through.
void IntegerSpinBoxTypingTest::EditingKeysWork() {
    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit(""));
    QLineEdit* editor = form.spin->Editor();

    QTest::keyClicks(editor, "123");
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(editor->text(), "12");
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, "9");
    QCOMPARE(editor->text(), "912");
    QTest::keyClick(editor, Qt::Key_End);
    // Left from the end of "912" puts the cursor before the 2, so Delete leaves "91"; Shift+Home
    // then selects both digits and the 7 replaces them.
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Delete);
    QCOMPARE(editor->text(), "91");
    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(editor, "7");
    QCOMPARE(editor->text(), "7");

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor->selectedText(), "7");
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editor->text(), "");
    QCOMPARE(QGuiApplication::clipboard()->text(), "7");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), "77");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->text(), "7");
}

void IntegerSpinBoxTypingTest::PasteArrivesIntact_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("ctrl+v") << 0;
    QTest::newRow("paste()") << 1;
    QTest::newRow("insert()") << 2;
}

// All three routes put text in without typing it, so the typing filter must leave it alone. The
// selected "5" is replaced in one step, which is why exactly one change is expected, with no empty
// text in between. The value of such text reads as 1.
void IntegerSpinBoxTypingTest::PasteArrivesIntact() {
    QFETCH(int, how);

    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit("5"));
    QLineEdit* editor = form.spin->Editor();
    editor->selectAll();
    QGuiApplication::clipboard()->setText("hello");
    switch (how) {
        case 0:
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            break;
        case 1:
            editor->paste();
            break;
        default:
            editor->insert("hello");
            break;
    }
    QCOMPARE(form.spin->Text(), "hello");
    QCOMPARE(form.changes, QStringList{"hello"});
    QCOMPARE(form.spin->Value(), 1);
}

// Keys go to the box itself here, as a window's tests would send them.
void IntegerSpinBoxTypingTest::ChangeCounts() {
    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit("1"));
    QTest::keyClick(form.spin, Qt::Key_A, Qt::ControlModifier);
    // The 3 replaces the selected "1" in one change. Losing the focus later corrects 300 to the
    // upper bound 256, which counts as a fourth change.
    QTest::keyClicks(form.spin, "300");
    QCOMPARE(form.changes, (QStringList{"3", "30", "300"}));
    form.button->setFocus();
    QCOMPARE(form.changes, (QStringList{"3", "30", "300", "256"}));

    form.changes.clear();
    // Setting a line edit's text moves its cursor to the end, so a cursor still at 1 shows that an
    // equal text was dropped early.
    form.spin->Editor()->setCursorPosition(1);
    form.spin->SetText("256");
    QCOMPARE(form.spin->Editor()->cursorPosition(), 1);  // the text is not even set again
    form.spin->Editor()->setText("256");
    QCOMPARE(form.changes, QStringList());
    form.spin->SetText("7");
    QCOMPARE(form.changes, QStringList{"7"});
    form.spin->setFocus();
    QTest::keyClick(form.spin, Qt::Key_Backspace);
    QCOMPARE(form.changes, (QStringList{"7", ""}));
}

// Return is one the editor acts on and still passes on to the window (for a default button).
void IntegerSpinBoxTypingTest::IgnoredKeysPassOnOnce() {
    SpinBoxForm form(1, 256, 1);
    QVERIFY(form.Edit("5"));
    QSignalSpy returns(form.spin->Editor(), &QLineEdit::returnPressed);
    QTest::keyClick(form.spin->Editor(), Qt::Key_Return);
    // Qt hands an ignored key on to the parent widget. If the box gave such a key back to its
    // editor, one Return would be signalled twice here. A key sent to the box itself must still
    // reach the editor once.
    QCOMPARE(returns.count(), 1);
    QTest::keyClick(form.spin, Qt::Key_Return);
    QCOMPARE(returns.count(), 2);
}

QTEST_MAIN(IntegerSpinBoxTypingTest)
#include "integer_spin_box_typing_test.moc"
