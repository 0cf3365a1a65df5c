#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "tests/support/scratch.h"
#include "tests/support/test_pictures.h"
#include "window/integer_spin_box.h"
#include "window/main_window.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

// The window saves a file through its buttons; heightconv-cli, run as its own process with no
// display, must write the same bytes from the same input and settings.
class CliMatchesWindowTest : public FormTest {
    Q_OBJECT

  private:
    // The answer is set before the click because the click handler is what asks for it. QVERIFY2
    // returns from this helper alone, so after a failure the calling test still runs on.
    void Click(QPushButton* button, const QString& answer) {
        dialogs_->answers = {answer};
        const auto error = CaptureErrorBox([&] { button->click(); });
        QVERIFY2(!error, qPrintable(error ? error->text : QString()));
    }

    static void Type(QLineEdit* editor, const QString& text) {
        // With everything selected, insert replaces the old text and, unlike setText, puts the
        // result through the editor's validator.
        editor->selectAll();
        editor->insert(text);
    }

    // Runs heightconv-cli in the scratch folder and returns the bytes of `output`.
    QByteArray RunCli(const QStringList& arguments, const QString& output) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        cli.setProcessEnvironment(environment);
        cli.setWorkingDirectory(dir_->path());
        cli.start(HEIGHTCONV_CLI_PATH, arguments);
        // A time-out or a nonzero exit code is just logged here; the caller's comparison of the
        // bytes decides the test.
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
            qWarning() << "heightconv-cli failed:" << cli.readAllStandardError();
        return FileBytes(dir_->filePath(output));
    }

  private slots:
    void PictureConversionAndListingMatch() {
        const QString picture = dir_->filePath("relief.bmp");
        WriteWholeFile(picture.toStdString(),
                       PictureBytes(RgbPicture(300, 200, MixedColour), "BMP"));
        Click(controls_->openPictureButton, picture);
        Click(controls_->parseImageButton, {});
        Type(controls_->firstByteEdit, "$10");
        Type(controls_->secondByteEdit, "7");
        Type(controls_->heightModifierBox->Editor(), "25");
        Click(controls_->saveConvFromPictureButton, dir_->filePath("window.conv"));
        Click(controls_->saveHeightmapButton, dir_->filePath("window.txt"));

        const QByteArray window_file = FileBytes(dir_->filePath("window.conv"));
        QCOMPARE(window_file.size(), 393234);
        QCOMPARE(RunCli({"convert", "relief.bmp", "cli.conv", "--modifier", "25", "--first-byte",
                         "$10", "--second-byte", "7"},
                        "cli.conv"),
                 window_file);
        QCOMPARE(RunCli({"listing", "relief.bmp", "cli.txt"}, "cli.txt"),
                 FileBytes(dir_->filePath("window.txt")));
    }

    void RawConversionMatches() {
        QByteArray raw(131072, '\0');
        for (int i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<char>(i * 37 + i / 251);
        const QString path = fixture_->WriteFile("heights.raw", raw);
        controls_->pages->setCurrentIndex(1);
        Type(controls_->rawBaseBox->Editor(), "0x3E8");
        Click(controls_->loadRawFileButton, path);
        Click(controls_->saveConvFromRawFileButton, dir_->filePath("window.conv"));

        const QByteArray window_file = FileBytes(dir_->filePath("window.conv"));
        QCOMPARE(window_file.size(), 393234);
        QCOMPARE(RunCli({"convert", "heights.raw", "cli.conv", "--raw-base", "0x3E8"}, "cli.conv"),
                 window_file);
    }
};

QTEST_MAIN(CliMatchesWindowTest)
#include "cli_matches_window_test.moc"
