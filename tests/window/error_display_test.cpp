#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "window/error_display.h"
#include "window/main_window.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

class ErrorDisplayTest : public FormTest {
    Q_OBJECT

  private slots:
    void FullStopRule_data() {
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

    void FullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorDisplayText(message), shown);
    }

    // Failures that are not the program's own still end in the error display, never in the
    // toolkit's event handling.
    void ErrorDisplayShowsAnyStandardException_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("out of memory") << 0 << "Out of memory.";
        QTest::newRow("library error") << 1 << "vector::at.";
        QTest::newRow("empty message") << 2 << "";
    }

    void ErrorDisplayShowsAnyStandardException() {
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

    void ErrorBoxHasTitleIconAndOneButton() {
        dialogs_->answers = {PathIn("missing-folder/conv.bin")};
        const auto shown = CaptureErrorBox([&] { controls_->saveConvFromPictureButton->click(); });
        QVERIFY(shown);
        QCOMPARE(shown->text, QString("Invalid filename."));
        // The application's title is the program file's name.
        QCOMPARE(shown->title, QString("error_display_test"));
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QCOMPARE(shown->buttonCount, 1);
        // The event loop goes on: the window still works afterwards.
        dialogs_->answers = {PathIn("conv.bin")};
        const auto second = CaptureErrorBox([&] { controls_->saveConvFromPictureButton->click(); });
        QVERIFY(!second);
        QCOMPARE(FileBytes(PathIn("conv.bin")).size(), 393234);
    }
};

QTEST_MAIN(ErrorDisplayTest)
#include "error_display_test.moc"
