#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "core/height_store.h"
#include "window/color_swatch.h"
#include "window/integer_spin_box.h"
#include "window/main_window.h"
#include "window/picture_view.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

namespace {

// QColor takes channels from 0 to 255 only, so a larger level must be wrapped before it gets here,
// as 300 is to 0x2C in the table for typing.
QColor Grey(int level) {
    return QColor(level, level, level);
}

}  // namespace

class MainWindowTest : public FormTest {
    Q_OBJECT

  private slots:
    void StartState() {
        QCOMPARE(controls_->pages->currentIndex(), 0);
        QCOMPARE(controls_->pages->tabText(0), QString("From Image"));
        QCOMPARE(controls_->pages->tabText(1), QString("From raw file"));
        QCOMPARE(controls_->colorEdit->text(), QString("0"));
        QCOMPARE(controls_->xEdit->text(), QString("0"));
        QCOMPARE(controls_->yEdit->text(), QString("0"));
        QCOMPARE(controls_->firstByteEdit->text(), QString("22"));
        QCOMPARE(controls_->secondByteEdit->text(), QString("23"));
        QCOMPARE(controls_->heightModifierBox->Text(), QString("18"));
        QCOMPARE(controls_->waterLevelBox->Text(), QString("63"));
        QCOMPARE(controls_->rawBaseBox->Text(), QString("-8192"));
        QCOMPARE(controls_->waterLevelSwatch->Color(), Grey(0x40));
        QCOMPARE(form_->size(), QSize(689, 329));
        QCOMPARE(form_->windowTitle(), QString("Heightmap converter"));
    }

    // The commands write the store of their own window; a second window starts from zero and
    // writes only its own.
    void EachWindowHasItsOwnStore() {
        controls_->firstByteEdit->setText("255");
        controls_->secondByteEdit->setText("0");
        controls_->loadRawFileButton->click();  // builds the header, then the dialog is cancelled
        QCOMPARE(form_->Store().HeaderWords[0], std::uint16_t{0x00FF});

        ScriptedDialogs other_dialogs;
        MainWindow other(other_dialogs);
        QVERIFY(&other.Store() != &form_->Store());
        QVERIFY(other.Store().HeaderWords == HeaderBlock{});
        QVERIFY(other.Store().Heightmap == LevelGrid{});
        QVERIFY(other.Store().RawSamples == SampleGrid{});
        QVERIFY(other.Store().UpperHeights == HeightPlane{});
        QVERIFY(other.Store().LowerHeights == HeightPlane{});

        WindowControls(other).loadRawFileButton->click();
        QCOMPARE(other.Store().HeaderWords[0], std::uint16_t{5910});
        QCOMPARE(form_->Store().HeaderWords[0], std::uint16_t{0x00FF});
    }

    void ResizingMovesAndStretchesNothing() {
        const QRect pages = controls_->pages->geometry();
        const QRect button = controls_->saveConvFromPictureButton->geometry();
        form_->resize(1000, 600);
        QCOMPARE(controls_->pages->geometry(), pages);
        QCOMPARE(controls_->saveConvFromPictureButton->geometry(), button);
    }

    // The rows give object names, which the test looks up with findChild, so renaming a control's
    // object breaks its row. Each rectangle is relative to the control's parent and not to the
    // screen.
    void ControlGeometry_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 256, 256);
        QTest::newRow("Button2") << "Button2" << QRect(8, 272, 75, 25);
        QTest::newRow("Edit1") << "Edit1" << QRect(304, 8, 121, 21);
        QTest::newRow("Edit2") << "Edit2" << QRect(304, 40, 121, 21);
        QTest::newRow("Edit3") << "Edit3" << QRect(304, 72, 121, 21);
        QTest::newRow("Edit4") << "Edit4" << QRect(496, 8, 121, 21);
        QTest::newRow("Edit5") << "Edit5" << QRect(496, 32, 121, 21);
        QTest::newRow("Button1") << "Button1" << QRect(496, 56, 121, 25);
        QTest::newRow("Button3") << "Button3" << QRect(496, 88, 121, 25);
        QTest::newRow("Button4") << "Button4" << QRect(496, 120, 121, 25);
        QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(496, 152, 121, 22);
        QTest::newRow("SpinEdit2") << "SpinEdit2" << QRect(352, 96, 73, 22);
        QTest::newRow("Shape1") << "Shape1" << QRect(328, 120, 65, 65);
        QTest::newRow("Button5") << "Button5" << QRect(8, 56, 89, 25);
        QTest::newRow("Button6") << "Button6" << QRect(104, 56, 97, 25);
        QTest::newRow("SpinEdit3") << "SpinEdit3" << QRect(208, 56, 121, 22);
    }

    void ControlGeometry() {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        QWidget* widget = form_->findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
    }

    void CaptionsFitTheirControls() {
        for (QPushButton* button : form_->findChildren<QPushButton*>()) {
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(needed + 8 <= button->width(), qPrintable(button->text()));
        }
        // Each label's text ends before the control it names begins.
        const std::vector<std::pair<QLabel*, int>> labels{{controls_->colorLabel, 304},
                                                          {controls_->xLabel, 304},
                                                          {controls_->yLabel, 304},
                                                          {controls_->firstByteLabel, 496},
                                                          {controls_->secondByteLabel, 496},
                                                          {controls_->waterLevelLabel, 352},
                                                          {controls_->heightModifierLabel, 496}};
        for (const auto& [label, controlLeft] : labels) {
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->x() + advance <= controlLeft, qPrintable(label->text()));
        }
    }

    void TabOrder() {
        const QList<QWidget*> expected{controls_->openPictureButton,
                                       controls_->colorEdit,
                                       controls_->xEdit,
                                       controls_->yEdit,
                                       controls_->firstByteEdit,
                                       controls_->secondByteEdit,
                                       controls_->parseImageButton,
                                       controls_->saveHeightmapButton,
                                       controls_->saveConvFromPictureButton,
                                       controls_->heightModifierBox->Editor(),
                                       controls_->waterLevelBox->Editor()};
        controls_->openPictureButton->setFocus();
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    // A focused button runs its command on Space, Return and keypad Enter; with no default
    // button, Return in any other control runs nothing.
    void KeyboardRunsOnlyTheFocusedButton_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("runs");
        const QStringList save{"save"};
        QTest::newRow("space on Save conv") << "Button4" << int(Qt::Key_Space) << 0 << save;
        QTest::newRow("return on Save conv") << "Button4" << int(Qt::Key_Return) << 0 << save;
        QTest::newRow("keypad enter on Save conv")
            << "Button4" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << save;
        QTest::newRow("return on Open Picture")
            << "Button2" << int(Qt::Key_Return) << 0 << QStringList{"picture"};
        QTest::newRow("ctrl+return on a button")
            << "Button4" << int(Qt::Key_Return) << int(Qt::ControlModifier) << QStringList{};
        QTest::newRow("return in a text field")
            << "Edit4" << int(Qt::Key_Return) << 0 << QStringList{};
        QTest::newRow("return in a spin box")
            << "SpinEdit1" << int(Qt::Key_Return) << 0 << QStringList{};
    }

    void KeyboardRunsOnlyTheFocusedButton() {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, runs);
        QWidget* target = form_->findChild<QWidget*>(focused);
        QVERIFY(target);
        target->setFocus();
        // The key goes to the widget that really has the focus, which for a spin box is its editor
        // and not the named control itself.
        QWidget* receiver = QApplication::focusWidget();
        QVERIFY(receiver);
        QTest::keyClick(receiver, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        // A command is recognised by the dialog it asks for; a key that runs nothing leaves the
        // list empty.
        QCOMPARE(dialogs_->runs, runs);
    }

    void SwatchFollowsTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QColor>>("coloursWhileTyping");
        QTest::addColumn<QString>("textAfterFocusLoss");
        QTest::addColumn<QColor>("colourAfterFocusLoss");
        // The swatch shows the level modulo 256 while typing: 3, 30, then 300 - 256 = 44 = 0x2C.
        // Losing the focus corrects the text to 256, which wraps to 0x00.
        QTest::newRow("300") << "300" << QList<QColor>{Grey(0x03), Grey(0x1E), Grey(0x2C)} << "256"
                             << Grey(0x00);
        // A typed 0 shows 0x40, the same grey as at the start, until the focus leaves and the text
        // is corrected to 1.
        QTest::newRow("0") << "0" << QList<QColor>{Grey(0x40)} << "1" << Grey(0x01);
        QTest::newRow("-5") << "-5" << QList<QColor>{Grey(0x01), Grey(0x01)} << "1" << Grey(0x01);
        QTest::newRow("1") << "1" << QList<QColor>{Grey(0x01)} << "1" << Grey(0x01);
        QTest::newRow("255") << "255" << QList<QColor>{Grey(0x02), Grey(0x19), Grey(0xFF)} << "255"
                             << Grey(0xFF);
    }

    void SwatchFollowsTyping() {
        QFETCH(QString, typed);
        QFETCH(QList<QColor>, coloursWhileTyping);
        QFETCH(QString, textAfterFocusLoss);
        QFETCH(QColor, colourAfterFocusLoss);

        QWidget* editor = controls_->waterLevelBox->Editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(editor, typed.mid(i, 1));
            QCOMPARE(controls_->waterLevelSwatch->Color(), coloursWhileTyping[i]);
        }
        controls_->colorEdit->setFocus();
        QCOMPARE(controls_->waterLevelBox->Text(), textAfterFocusLoss);
        QCOMPARE(controls_->waterLevelSwatch->Color(), colourAfterFocusLoss);
    }

    void EmptiedWaterLevelReadsOneAndStaysEmpty() {
        TypeInto(controls_->waterLevelBox->Editor(), "");
        QCOMPARE(controls_->waterLevelSwatch->Color(), Grey(0x01));
        controls_->colorEdit->setFocus();
        QCOMPARE(controls_->waterLevelBox->Text(), QString(""));
        QCOMPARE(controls_->waterLevelSwatch->Color(), Grey(0x01));
    }

    void ArrowsStopAtTheWaterLevelBounds_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QColor>("colour");
        // The upper bound 256 is one more than a grey can hold, so it shows as 0x00.
        QTest::newRow("up at 256") << "256" << int(Qt::Key_Up) << Grey(0x00);
        QTest::newRow("down at 1") << "1" << int(Qt::Key_Down) << Grey(0x01);
    }

    void ArrowsStopAtTheWaterLevelBounds() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QColor, colour);
        TypeInto(controls_->waterLevelBox->Editor(), start);
        QCOMPARE(controls_->waterLevelSwatch->Color(), colour);
        controls_->waterLevelSwatch->SetColor(
            QColor(0x56, 0x34, 0x12));  // any change would now show
        QTest::keyClick(controls_->waterLevelBox->Editor(), Qt::Key(key));
        QCOMPARE(controls_->waterLevelBox->Text(), start);
        QCOMPARE(controls_->waterLevelSwatch->Color(), QColor(0x56, 0x34, 0x12));
    }

    void RawBaseKeepsWhatItHolds_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond any range") << "99999";
        QTest::newRow("letters") << "letters";
    }

    void RawBaseKeepsWhatItHolds() {
        QFETCH(QString, text);
        controls_->pages->setCurrentIndex(1);
        QLineEdit* editor = controls_->rawBaseBox->Editor();
        editor->setFocus();
        editor->selectAll();
        editor->insert(text);  // a paste takes any text
        controls_->saveConvFromRawFileButton->setFocus();
        QCOMPARE(controls_->rawBaseBox->Text(), text);
    }

    void HeightModifierIsCorrectedBeforeSaveReadsIt() {
        const QString path = PathIn("conv.bin");
        dialogs_->answers = {path};
        TypeInto(controls_->heightModifierBox->Editor(), "0");
        QTest::mouseClick(controls_->saveConvFromPictureButton, Qt::LeftButton);
        QCOMPARE(controls_->heightModifierBox->Text(), QString("1"));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        const Record r = RecordOf(bytes, 1000);
        QCOMPARE(r.upper, -256);
        QCOMPARE(r.lower, -288);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
