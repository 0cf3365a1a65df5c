/*
 * Runs the program's file dialogs and checks what they show, accept and remember. AnswerFileDialog
 * starts a dialog through a callback that blocks until the dialog closes, so an answerer set up
 * beforehand reads, fills in and closes it. Tests that call it repeatedly on one QtFileDialogs
 * object check the state carried from run to run. Two more tests look at a bare QFileDialog for
 * the structure the dialogs rely on.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "window/file_dialogs.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

namespace {

// What a dialog showed when it opened, before anything was typed or picked. The file type fields
// stay empty when the type list is hidden or absent.
struct DialogSeen {
    QString fileName;
    QString directory;
    QString title;
    QStringList fileTypes;
    QString fileType;
};

// Answers the next file dialog: records what it shows, then types `answer` and accepts it, or
// cancels when `answer` is empty. Optionally picks a file type first.
DialogSeen AnswerFileDialog(const std::function<std::optional<QString>()>& run,
                            const QString& answer, std::optional<QString>& result,
                            int file_type_index = -1) {
    DialogSeen seen;
    // The answerer has to exist before run() is called, since run() returns only after the dialog
    // has closed.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Another kind of modal window is dismissed so that run() can return; the record then
        // stays empty.
        if (!dialog) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            // The dialog is closed first because QFAIL leaves just this lambda, and run() would go
            // on waiting for an open dialog.
            dialog->reject();
            QFAIL("Qt's file dialog has no line edit named fileNameEdit");
        }
        seen.fileName = name->text();
        seen.directory = dialog->directory().absolutePath();
        seen.title = dialog->windowTitle();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        // isVisibleTo tells whether the list itself is hidden, whatever the state of the dialog's
        // own window.
        if (types && types->isVisibleTo(dialog)) {
            for (int i = 0; i < types->count(); ++i)
                seen.fileTypes << types->itemText(i);
            // Read before the index changes, so this is the type the dialog opened with and not
            // the one picked here.
            seen.fileType = types->currentText();
            if (file_type_index >= 0)
                types->setCurrentIndex(file_type_index);
        }
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        name->setText(answer);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
        // QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    result = run();
    return seen;
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

  private:
    // One folder serves every test of the class, so a file that one test creates is still there
    // for those after it.
    QTemporaryDir dir_;

  private slots:
    // Qt Test calls this after each test function, and after each row of one that has data.
    void cleanup() { VerifyNoUnexpectedModals(); }

    void SaveDialogStartsWithTheLastConfirmedPath() {
        QtFileDialogs dialogs;
        const QString first = dir_.filePath("first.conv");
        std::optional<QString> result;

        // first.conv is never created: the dialog hands back a name and needs no file behind it.
        const DialogSeen initial =
            AnswerFileDialog([&] { return dialogs.RunSaveDialog(nullptr); }, first, result);
        QCOMPARE(initial.fileName, QString());
        QCOMPARE(result, std::optional<QString>(first));

        const DialogSeen second =
            AnswerFileDialog([&] { return dialogs.RunSaveDialog(nullptr); }, QString(), result);
        // The remembered path comes back whole in the name field, and the dialog opens in that
        // path's folder.
        QCOMPARE(second.fileName, first);
        QCOMPARE(second.directory, dir_.path());
        QVERIFY(!result);

        // A cancelled run leaves the remembered path as it was.
        const DialogSeen third =
            AnswerFileDialog([&] { return dialogs.RunSaveDialog(nullptr); }, QString(), result);
        QCOMPARE(third.fileName, first);
    }

    void ExistingFileIsTakenWithoutQuestion() {
        QtFileDialogs dialogs;
        const QString path = dir_.filePath("exists.conv");
        QFile file(path);
        // The file has to exist, or there would be nothing to ask about. An overwrite question
        // would come up as a second modal window, after the one answered here.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        std::optional<QString> result;
        AnswerFileDialog([&] { return dialogs.RunSaveDialog(nullptr); }, path, result);
        QCOMPARE(result, std::optional<QString>(path));
    }

    void OpenDialogAcceptsNamesThatDoNotExist_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.raw";
        QTest::newRow("missing folder") << "no-such-folder/missing.raw";
    }

    void OpenDialogAcceptsNamesThatDoNotExist() {
        QFETCH(QString, name);
        QtFileDialogs dialogs;
        const QString path = dir_.filePath(name);
        std::optional<QString> result;
        const DialogSeen seen =
            AnswerFileDialog([&] { return dialogs.RunOpenDialog(nullptr); }, path, result);
        QCOMPARE(result, std::optional<QString>(path));
        // An empty list means that this dialog shows no choice of file types.
        QCOMPARE(seen.fileTypes, QStringList());
    }

    void PictureDialogOffersFiveTypesAndRemembersTheConfirmedOne() {
        QtFileDialogs dialogs;
        const QString path = dir_.filePath("picture.ico");
        std::optional<QString> result;
        // Index 2 picks "Icons (*.ico)" after the record is taken, so this run still reports the
        // first entry and the next run shows the pick.
        const DialogSeen first = AnswerFileDialog(
            [&] { return dialogs.RunOpenPictureDialog(nullptr); }, path, result, 2);
        const QStringList expected{"All (*.bmp;*.ico;*.emf;*.wmf)", "Bitmaps (*.bmp)",
                                   "Icons (*.ico)", "Enhanced Metafiles (*.emf)",
                                   "Metafiles (*.wmf)"};
        QCOMPARE(first.fileTypes, expected);
        QCOMPARE(first.fileType, expected[0]);
        QCOMPARE(result, std::optional<QString>(path));

        // The empty answer cancels this run after index 4 has been picked, which sets up the check
        // of the third run.
        const DialogSeen second = AnswerFileDialog(
            [&] { return dialogs.RunOpenPictureDialog(nullptr); }, QString(), result, 4);
        QCOMPARE(second.fileType, expected[2]);
        QCOMPARE(second.fileName, path);

        // The cancelled choice of "Metafiles" is not remembered.
        const DialogSeen third = AnswerFileDialog(
            [&] { return dialogs.RunOpenPictureDialog(nullptr); }, QString(), result);
        QCOMPARE(third.fileType, expected[2]);
    }

    // The dialogs reach these children of Qt's widget dialog by their names, and put the
    // picture preview into its grid: a Qt that changes them fails here, naming what is missing.
    void QtDialogHasTheChildrenReachedByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("fileNameEdit") << "fileNameEdit"
                                      << "QLineEdit";
        QTest::newRow("fileTypeCombo") << "fileTypeCombo"
                                       << "QComboBox";
        QTest::newRow("fileTypeLabel") << "fileTypeLabel"
                                       << "QLabel";
    }

    void QtDialogHasTheChildrenReachedByName() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFileDialog dialog;
        // A native dialog has no Qt child widgets to find; with this option Qt builds its own, and
        // the dialog need not be shown.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QString qt = QStringLiteral(" (Qt %1)").arg(qVersion());
        // The search asks for a plain QWidget, so a child with the right name but another class is
        // found and gets its own message below.
        const QWidget* child = dialog.findChild<QWidget*>(name);
        QVERIFY2(child, qPrintable("Qt's file dialog has no child named " + name + qt));
        QVERIFY2(child->inherits(className.toLatin1().constData()),
                 qPrintable("Qt's file dialog child " + name + " is a " +
                            child->metaObject()->className() + ", not a " + className + qt));
    }

    void QtDialogIsLaidOutInAGrid() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QVERIFY2(qobject_cast<QGridLayout*>(dialog.layout()),
                 qPrintable(QStringLiteral("Qt's file dialog has no grid layout for the picture "
                                           "preview (Qt %1)")
                                .arg(qVersion())));
    }

    void DialogsHaveTheStandardTitles() {
        QtFileDialogs dialogs;
        std::optional<QString> result;
        // The empty answer cancels the dialog; its title has been recorded by then, and the result
        // does not matter here.
        QCOMPARE(AnswerFileDialog([&] { return dialogs.RunSaveDialog(nullptr); }, {}, result).title,
                 QString("Save As"));
        QCOMPARE(AnswerFileDialog([&] { return dialogs.RunOpenDialog(nullptr); }, {}, result).title,
                 QString("Open"));
    }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
