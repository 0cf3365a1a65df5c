#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/height_store.h"
#include "window/file_dialogs.h"
#include "window/main_window.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

class SaveCommandsTest : public FormTest {
    Q_OBJECT

  private slots:
    void SaveConvFromImageWritesDefaultFile() {
        const QString path = PathIn("image.conv");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { controls_->saveConvFromPictureButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        QCOMPARE(bytes.left(18), kDefaultHeader);
        QCOMPARE(bytes.mid(18, 6), QByteArray::fromHex("000000EEE0ED"));
        QCOMPARE(bytes.mid(393228, 6), QByteArray::fromHex("000000EEE0ED"));
        QCOMPARE(dialogs_->runs, QStringList{"save"});
    }

    void SaveConvFromRawFileWritesPlanesAsTheyStand() {
        const QString path = PathIn("raw.conv");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { controls_->saveConvFromRawFileButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 393234);
        QCOMPARE(bytes.left(18), kDefaultHeader);
        QCOMPARE(bytes.mid(18), QByteArray(393216, '\0'));
    }

    void SaveHeightmapWritesListing() {
        const QString path = PathIn("listing.txt");
        dialogs_->answers = {path};
        QVERIFY(!CaptureErrorBox([&] { controls_->saveHeightmapButton->click(); }));
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 1385472);
        QVERIFY(bytes.startsWith("x=0 y=0 height=0\r\nx=0 y=1 height=0\r\n"));
        QVERIFY(bytes.endsWith("\r\nx=255 y=255 height=0\r\n"));
    }

    void CancelledSaveWritesNothingButRebuilds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("convertsPlanes");
        QTest::newRow("Save conv, image") << "Button4" << true;
        QTest::newRow("Save conv, raw") << "Button6" << false;
        QTest::newRow("Save heightmap") << "Button3" << false;
    }

    void CancelledSaveWritesNothingButRebuilds() {
        QFETCH(QString, button);
        QFETCH(bool, convertsPlanes);
        const std::map<QString, QPushButton*> buttons{
            {"Button3", controls_->saveHeightmapButton},
            {"Button4", controls_->saveConvFromPictureButton},
            {"Button6", controls_->saveConvFromRawFileButton}};
        dialogs_->answers = {kCancel};
        QVERIFY(!CaptureErrorBox([&] { buttons.at(button)->click(); }));
        QCOMPARE(dialogs_->runs.size(), 1);
        QVERIFY(QDir(dir_->path()).isEmpty());
        const HeightStore& store = form_->Store();
        const bool header_built = store.HeaderWords[0] == 5910 && store.HeaderWords[1] == 128;
        QCOMPARE(header_built, button != "Button3");
        QCOMPARE(store.UpperHeights[0] == -4608, convertsPlanes);
    }

    void BadByteFieldStopsBeforeTheDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("firstByte");
        QTest::addColumn<QString>("secondByte");
        QTest::addColumn<QString>("message");
        // With both fields bad the message names the second one, so the second byte is parsed
        // first.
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

    void BadByteFieldStopsBeforeTheDialog() {
        QFETCH(QString, button);
        QFETCH(QString, firstByte);
        QFETCH(QString, secondByte);
        QFETCH(QString, message);
        const std::map<QString, QPushButton*> buttons{
            {"Button4", controls_->saveConvFromPictureButton},
            {"Button5", controls_->loadRawFileButton},
            {"Button6", controls_->saveConvFromRawFileButton}};
        form_->Store().HeaderWords[0] = 0xBEEF;
        form_->Store().UpperHeights[7] = 1234;
        controls_->firstByteEdit->setText(firstByte);
        controls_->secondByteEdit->setText(secondByte);
        const auto shown = CaptureErrorBox([&] { buttons.at(button)->click(); });
        QVERIFY(shown);
        QCOMPARE(shown->text, message);
        QVERIFY(dialogs_->runs.isEmpty());
        QCOMPARE(form_->Store().HeaderWords[0], std::uint16_t{0xBEEF});
        QCOMPARE(form_->Store().UpperHeights[7], std::int16_t{1234});
    }

    void SaveOverLongerFileReplacesIt() {
        const QString path = fixture_->WriteFile("long.bin", QByteArray(500000, 'z'));
        dialogs_->answers = {path};
        controls_->saveConvFromPictureButton->click();
        QCOMPARE(FileBytes(path).size(), 393234);
        QVERIFY(!FileBytes(path).contains('z'));
    }

    // With the real dialogs: each save dialog starts with the path confirmed by the last save,
    // whichever of the three commands ran it.
    void SaveCommandsShareTheirDialogsMemory() {
        QtFileDialogs dialogs;
        MainWindow form(dialogs);
        const WindowControls controls(form);
        form.show();
        const QString listing = PathIn("listing.txt");
        const QString conversion = PathIn("picture.conv");
        QString shown;
        const auto answer_with = [&shown](const QString& path) {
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
            ModalAnswerer answerer(answer_with(listing));
            controls.saveHeightmapButton->click();
        }
        QCOMPARE(shown, QString());
        QCOMPARE(FileBytes(listing).size(), 1385472);
        {
            ModalAnswerer answerer(answer_with(conversion));
            controls.saveConvFromPictureButton->click();
        }
        QCOMPARE(shown, listing);
        QCOMPARE(FileBytes(conversion).left(18), kDefaultHeader);
        {
            ModalAnswerer answerer(answer_with(conversion));
            controls.saveConvFromRawFileButton->click();
        }
        QCOMPARE(shown, conversion);
    }
};

QTEST_MAIN(SaveCommandsTest)
#include "save_commands_test.moc"
