#include <QAbstractItemView>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/height_store.h"
#include "window/error_display.h"
#include "window/file_dialogs.h"
#include "window/main_window.h"
#include "window/picture_view.h"
#include "window/shape.h"
#include "window/spin_edit.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

namespace {

struct Record {
    int lead;
    int upper;
    int lower;
};

int WordAt(const QByteArray& bytes, qsizetype offset) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

Record RecordOf(const QByteArray& bytes, int cell) {
    const qsizetype offset = 18 + 6 * qsizetype{cell};
    return {WordAt(bytes, offset), WordAt(bytes, offset + 2), WordAt(bytes, offset + 4)};
}

const QByteArray kDefaultHeader = QByteArray::fromHex("161780001000000000000000010000000100");

// Replaces a field's whole text as a user would: select all, then type.
void TypeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field, text);
    }
}

}  // namespace

class MainWindowTest : public FormTest {
    Q_OBJECT

  private:
    QString PathIn(const QString& name) const { return dir_->filePath(name); }

    QWidget* SpinEditor(TSpinEdit* box) const { return box->editor(); }

  private slots:
    void startState() {
        QCOMPARE(form_->pages->currentIndex(), 0);
        QCOMPARE(form_->pages->tabText(0), QString("From Image"));
        QCOMPARE(form_->pages->tabText(1), QString("From raw file"));
        QCOMPARE(form_->colorEdit->text(), QString("0"));
        QCOMPARE(form_->xEdit->text(), QString("0"));
        QCOMPARE(form_->yEdit->text(), QString("0"));
        QCOMPARE(form_->firstByteEdit->text(), QString("22"));
        QCOMPARE(form_->secondByteEdit->text(), QString("23"));
        QCOMPARE(form_->heightModifierBox->Text(), QString("18"));
        QCOMPARE(form_->waterLevelBox->Text(), QString("63"));
        QCOMPARE(form_->rawBaseBox->Text(), QString("-8192"));
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), 0x404040u);
        QCOMPARE(form_->size(), QSize(689, 329));
        QCOMPARE(form_->windowTitle(), QString("Heightmap converter"));
    }

    void resizingMovesAndStretchesNothing() {
        const QRect pages = form_->pages->geometry();
        const QRect button = form_->saveConvFromPictureButton->geometry();
        form_->resize(1000, 600);
        QCOMPARE(form_->pages->geometry(), pages);
        QCOMPARE(form_->saveConvFromPictureButton->geometry(), button);
    }

    void controlGeometry_data() {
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

    void controlGeometry() {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        QWidget* widget = form_->findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
    }

    void captionsFitTheirControls() {
        for (QPushButton* button : form_->findChildren<QPushButton*>()) {
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(needed + 8 <= button->width(), qPrintable(button->text()));
        }
        // Each label's text ends before the control it names begins.
        const std::vector<std::pair<QLabel*, int>> labels{{form_->colorLabel, 304},
                                                          {form_->xLabel, 304},
                                                          {form_->yLabel, 304},
                                                          {form_->firstByteLabel, 496},
                                                          {form_->secondByteLabel, 496},
                                                          {form_->waterLevelLabel, 352},
                                                          {form_->heightModifierLabel, 496}};
        for (const auto& [label, controlLeft] : labels) {
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->x() + advance <= controlLeft, qPrintable(label->text()));
        }
    }

    void tabOrder() {
        const QList<QWidget*> expected{form_->openPictureButton,
                                       form_->colorEdit,
                                       form_->xEdit,
                                       form_->yEdit,
                                       form_->firstByteEdit,
                                       form_->secondByteEdit,
                                       form_->parseImageButton,
                                       form_->saveHeightmapButton,
                                       form_->saveConvFromPictureButton,
                                       SpinEditor(form_->heightModifierBox),
                                       SpinEditor(form_->waterLevelBox)};
        form_->openPictureButton->setFocus();
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    // A focused button runs its command on Space, Return and keypad Enter; with no default
    // button, Return in any other control runs nothing.
    void keyboardRunsOnlyTheFocusedButton_data() {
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

    void keyboardRunsOnlyTheFocusedButton() {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, runs);
        QWidget* target = form_->findChild<QWidget*>(focused);
        QVERIFY(target);
        target->setFocus();
        QWidget* receiver = QApplication::focusWidget();
        QVERIFY(receiver);
        QTest::keyClick(receiver, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        QCOMPARE(dialogs_->runs, runs);
    }

    void swatchFollowsTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<uint>>("coloursWhileTyping");
        QTest::addColumn<QString>("textAfterFocusLoss");
        QTest::addColumn<uint>("colourAfterFocusLoss");
        QTest::newRow("300") << "300" << QList<uint>{0x030303, 0x1E1E1E, 0x2C2C2C} << "256"
                             << 0x000000u;
        QTest::newRow("0") << "0" << QList<uint>{0x404040} << "1" << 0x010101u;
        QTest::newRow("-5") << "-5" << QList<uint>{0x010101, 0x010101} << "1" << 0x010101u;
        QTest::newRow("1") << "1" << QList<uint>{0x010101} << "1" << 0x010101u;
        QTest::newRow("255") << "255" << QList<uint>{0x020202, 0x191919, 0xFFFFFF} << "255"
                             << 0xFFFFFFu;
    }

    void swatchFollowsTyping() {
        QFETCH(QString, typed);
        QFETCH(QList<uint>, coloursWhileTyping);
        QFETCH(QString, textAfterFocusLoss);
        QFETCH(uint, colourAfterFocusLoss);

        QWidget* editor = SpinEditor(form_->waterLevelBox);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(editor, typed.mid(i, 1));
            QCOMPARE(form_->waterLevelSwatch->BrushColor(), coloursWhileTyping[i]);
        }
        form_->colorEdit->setFocus();
        QCOMPARE(form_->waterLevelBox->Text(), textAfterFocusLoss);
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), colourAfterFocusLoss);
    }

    void emptiedWaterLevelReadsOneAndStaysEmpty() {
        TypeInto(SpinEditor(form_->waterLevelBox), "");
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), 0x010101u);
        form_->colorEdit->setFocus();
        QCOMPARE(form_->waterLevelBox->Text(), QString(""));
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), 0x010101u);
    }

    void arrowsStopAtTheWaterLevelBounds_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("colour");
        QTest::newRow("up at 256") << "256" << int(Qt::Key_Up) << 0x000000u;
        QTest::newRow("down at 1") << "1" << int(Qt::Key_Down) << 0x010101u;
    }

    void arrowsStopAtTheWaterLevelBounds() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(uint, colour);
        TypeInto(SpinEditor(form_->waterLevelBox), start);
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), colour);
        form_->waterLevelSwatch->SetBrushColor(0x123456);  // any change would now show
        QTest::keyClick(SpinEditor(form_->waterLevelBox), Qt::Key(key));
        QCOMPARE(form_->waterLevelBox->Text(), start);
        QCOMPARE(form_->waterLevelSwatch->BrushColor(), 0x123456u);
    }

    void rawBaseKeepsWhatItHolds_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond any range") << "99999";
        QTest::newRow("letters") << "letters";
    }

    void rawBaseKeepsWhatItHolds() {
        QFETCH(QString, text);
        form_->pages->setCurrentIndex(1);
        QLineEdit* editor = form_->rawBaseBox->editor();
        editor->setFocus();
        editor->selectAll();
        editor->insert(text);  // a paste takes any text
        form_->saveConvFromRawFileButton->setFocus();
        QCOMPARE(form_->rawBaseBox->Text(), text);
    }

    void heightModifierIsCorrectedBeforeSaveReadsIt() {
        const QString path = PathIn("conv.bin");
        dialogs_->answers = {path};
        TypeInto(SpinEditor(form_->heightModifierBox), "0");
        QTest::mouseClick(form_->saveConvFromPictureButton, Qt::LeftButton);
        QCOMPARE(form_->heightModifierBox->Text(), QString("1"));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        const Record r = RecordOf(bytes, 1000);
        QCOMPARE(r.upper, -256);
        QCOMPARE(r.lower, -288);
    }

    void errorDisplayText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("colon") << "a:"
                               << "a:.";
        QTest::newRow("question") << "why?"
                                  << "why?.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("bang") << "Stop!"
                              << "Stop!";
        QTest::newRow("paren") << "Unknown picture file extension (.jpg)"
                               << "Unknown picture file extension (.jpg)";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("dash") << "a-"
                              << "a-";
        QTest::newRow("quote") << "'' is not a valid integer value'"
                               << "'' is not a valid integer value'";
        QTest::newRow("blank") << "trailing "
                               << "trailing ";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorDisplayText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorDisplayText(message), shown);
    }

    // Failures that are not the program's own still end in the error display, never in the
    // toolkit's event handling.
    void errorDisplayShowsAnyStandardException_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("out of memory") << 0 << "Out of memory.";
        QTest::newRow("library error") << 1 << "vector::at.";
        QTest::newRow("empty message") << 2 << "";
    }

    void errorDisplayShowsAnyStandardException() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        const auto error = CaptureErrorBox([kind] {
            RunCommand([kind] {
                if (kind == 0)
                    throw std::bad_alloc();
                if (kind == 1)
                    throw std::out_of_range("vector::at");
                throw std::runtime_error("");
            });
        });
        QVERIFY(error);
        QCOMPARE(error->text, shown);
    }

    void errorBoxHasTitleIconAndOneButton() {
        dialogs_->answers = {PathIn("missing-folder/conv.bin")};
        const auto shown = CaptureErrorBox([&] { form_->saveConvFromPictureButton->click(); });
        QVERIFY(shown);
        QCOMPARE(shown->text, QString("Invalid filename."));
        // The application's title is the program file's name.
        QCOMPARE(shown->title, QString("main_window_test"));
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QCOMPARE(shown->buttonCount, 1);
        // The event loop goes on: the window still works afterwards.
        dialogs_->answers = {PathIn("conv.bin")};
        const auto second = CaptureErrorBox([&] { form_->saveConvFromPictureButton->click(); });
        QVERIFY(!second);
        QCOMPARE(FileBytes(PathIn("conv.bin")).size(), 393234);
    }

    void saveConvFromImageWritesDefaultFile() {
        const QString path = PathIn("image.conv");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { form_->saveConvFromPictureButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        QCOMPARE(bytes.left(18), kDefaultHeader);
        QCOMPARE(bytes.mid(18, 6), QByteArray::fromHex("000000EEE0ED"));
        QCOMPARE(bytes.mid(393228, 6), QByteArray::fromHex("000000EEE0ED"));
        QCOMPARE(dialogs_->runs, QStringList{"save"});
    }

    void saveConvFromRawFileWritesPlanesAsTheyStand() {
        const QString path = PathIn("raw.conv");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { form_->saveConvFromRawFileButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        QCOMPARE(bytes.left(18), kDefaultHeader);
        QCOMPARE(bytes.mid(18), QByteArray(393216, '\0'));
    }

    void saveHeightmapWritesListing() {
        const QString path = PathIn("listing.txt");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { form_->saveHeightmapButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 1385472);
        QVERIFY(bytes.startsWith("x=0 y=0 height=0\r\nx=0 y=1 height=0\r\n"));
        QVERIFY(bytes.endsWith("\r\nx=255 y=255 height=0\r\n"));
    }

    void cancelledSaveWritesNothingButRebuilds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("convertsPlanes");
        QTest::newRow("Save conv, image") << "Button4" << true;
        QTest::newRow("Save conv, raw") << "Button6" << false;
        QTest::newRow("Save heightmap") << "Button3" << false;
    }

    void cancelledSaveWritesNothingButRebuilds() {
        QFETCH(QString, button);
        QFETCH(bool, convertsPlanes);
        const std::map<QString, QPushButton*> buttons{
            {"Button3", form_->saveHeightmapButton},
            {"Button4", form_->saveConvFromPictureButton},
            {"Button6", form_->saveConvFromRawFileButton}};
        dialogs_->answers = {kCancel};
        QVERIFY(!CaptureErrorBox([&] { buttons.at(button)->click(); }));
        QCOMPARE(dialogs_->runs.size(), 1);
        QVERIFY(QDir(dir_->path()).isEmpty());
        const HeightStore& store = TheHeightStore();
        const bool headerBuilt = store.HeaderWords[0] == 5910 && store.HeaderWords[1] == 128;
        QCOMPARE(headerBuilt, button != "Button3");
        QCOMPARE(store.UpperHeights[0] == -4608, convertsPlanes);
    }

    void badByteFieldStopsBeforeTheDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("firstByte");
        QTest::addColumn<QString>("secondByte");
        QTest::addColumn<QString>("message");
        QTest::newRow("image, both bad") << "Button4"
                                         << "x"
                                         << "y"
                                         << "'y' is not a valid integer value.";
        QTest::newRow("image, trailing blank") << "Button4"
                                               << "22 "
                                               << "23"
                                               << "'22 ' is not a valid integer value.";
        QTest::newRow("raw, empty first") << "Button6"
                                          << ""
                                          << "23"
                                          << "'' is not a valid integer value.";
        QTest::newRow("raw load, bad second") << "Button5"
                                              << "22"
                                              << "abc"
                                              << "'abc' is not a valid integer value.";
    }

    void badByteFieldStopsBeforeTheDialog() {
        QFETCH(QString, button);
        QFETCH(QString, firstByte);
        QFETCH(QString, secondByte);
        QFETCH(QString, message);
        const std::map<QString, QPushButton*> buttons{
            {"Button4", form_->saveConvFromPictureButton},
            {"Button5", form_->loadRawFileButton},
            {"Button6", form_->saveConvFromRawFileButton}};
        TheHeightStore().HeaderWords[0] = 0xBEEF;
        TheHeightStore().UpperHeights[7] = 1234;
        form_->firstByteEdit->setText(firstByte);
        form_->secondByteEdit->setText(secondByte);
        const auto shown = CaptureErrorBox([&] { buttons.at(button)->click(); });
        QVERIFY(shown);
        QCOMPARE(shown->text, message);
        QVERIFY(dialogs_->runs.isEmpty());
        QCOMPARE(TheHeightStore().HeaderWords[0], std::uint16_t{0xBEEF});
        QCOMPARE(TheHeightStore().UpperHeights[7], std::int16_t{1234});
    }

    void saveOverLongerFileReplacesIt() {
        const QString path = fixture_->WriteFile("long.bin", QByteArray(500000, 'z'));
        dialogs_->answers = {path};
        form_->saveConvFromPictureButton->click();
        QCOMPARE(FileBytes(path).size(), 393234);
        QVERIFY(!FileBytes(path).contains('z'));
    }

    // With the real dialogs: each save dialog starts with the path confirmed by the last save,
    // whichever of the three commands ran it.
    void saveCommandsShareTheirDialogsMemory() {
        QtFileDialogs dialogs;
        MainWindow form(dialogs);
        form.show();
        const QString listing = PathIn("listing.txt");
        const QString conversion = PathIn("picture.conv");
        QString shown;
        const auto answerWith = [&shown](const QString& path) {
            return [&shown, path](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                shown = name->text();
                // A user typing a new name deselects the file the last run left selected;
                // without keyboard focus here the test deselects it itself.
                dialog->findChild<QAbstractItemView*>("listView")->clearSelection();
                name->setText(path);
                static_cast<QDialog*>(dialog)->accept();
            };
        };

        {
            ModalAnswerer answerer(answerWith(listing));
            form.saveHeightmapButton->click();
        }
        QCOMPARE(shown, QString());
        QCOMPARE(FileBytes(listing).size(), 1385472);
        {
            ModalAnswerer answerer(answerWith(conversion));
            form.saveConvFromPictureButton->click();
        }
        QCOMPARE(shown, listing);
        QCOMPARE(FileBytes(conversion).left(18), kDefaultHeader);
        {
            ModalAnswerer answerer(answerWith(conversion));
            form.saveConvFromRawFileButton->click();
        }
        QCOMPARE(shown, conversion);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
