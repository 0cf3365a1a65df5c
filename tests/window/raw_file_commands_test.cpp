#include <sys/stat.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

#include "core/height_store.h"
#include "tests/support/scratch.h"
#include "window/integer_spin_box.h"
#include "window/main_window.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

namespace {

QByteArray RawFile(int size, char fill = '\0') {
    return QByteArray(size, fill);
}

// The value goes in low byte first at offset 2 * sample: sample 1 with value 64 puts 0x40 at
// offset 2 and 0x00 at offset 3.
QByteArray RawFileWithSample(int sample, std::uint16_t value) {
    QByteArray bytes = RawFile(131072);
    bytes[2 * sample] = static_cast<char>(value & 0xFF);
    bytes[2 * sample + 1] = static_cast<char>(value >> 8);
    return bytes;
}

}  // namespace

class RawFileCommandsTest : public FormTest {
    Q_OBJECT

  private:
    QString Write(const QString& name, const QByteArray& bytes) {
        return fixture_->WriteFile(name, bytes);
    }

    // "Load Raw File" with the dialog answered by `answer`; returns the error shown, if any.
    std::optional<ShownError> Load(const QString& answer) {
        dialogs_->answers = {answer};
        return CaptureErrorBox([&] { controls_->loadRawFileButton->click(); });
    }

    // "Save conv" on the raw page; returns the file's bytes.
    QByteArray Save() {
        const QString path = dir_->filePath("saved.conv");
        dialogs_->answers = {path};
        const auto error = CaptureErrorBox([&] { controls_->saveConvFromRawFileButton->click(); });
        if (error)
            qWarning() << "unexpected error" << error->text;
        return FileBytes(path);
    }

    void SetRawBase(const QString& text) {
        QLineEdit* editor = controls_->rawBaseBox->Editor();
        editor->selectAll();
        editor->insert(text);
    }

  private slots:
    void init() {
        FormTest::init();
        controls_->pages->setCurrentIndex(1);
    }

    void LoadedFileIsSavedByteExact_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("all zero") << RawFile(131072) << QByteArray::fromHex("000000E0E0DF");
        // A sample of FF FF is 65535, which rounds to 1024 steps of 8 and lifts -8192 to 0. Read
        // as signed it would be -1 and stay at -8192.
        QTest::newRow("all FF, unsigned")
            << RawFile(131072, '\xFF') << QByteArray::fromHex("00000000E0FF");
        QTest::newRow("longer file, rest ignored")
            << RawFile(131072) + QByteArray(99, '\xFF') << QByteArray::fromHex("000000E0E0DF");
    }

    void LoadedFileIsSavedByteExact() {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, record);
        QVERIFY(!Load(Write("height.raw", raw)));
        const QByteArray saved = Save();
        QCOMPARE(saved.size(), 393234);
        QCOMPARE(saved.left(2), QByteArray::fromHex("1617"));
        QCOMPARE(saved.mid(18), record.repeated(65536));
    }

    // The file runs along the second index of RawSamples but the saved cells run along the first,
    // so sample 1 starts at byte 18 + 6 * 256 = 1554. Its value 64 is one step of 8 above -8192.
    void SampleOneLandsInCell256() {
        QVERIFY(!Load(Write("one.raw", RawFileWithSample(1, 64))));
        const QByteArray saved = Save();
        QCOMPARE(saved.mid(1554, 6), QByteArray::fromHex("000008E0E8DF"));  // -8184, -8216
        QCOMPARE(saved.count(QByteArray::fromHex("000000E0E0DF")), 65535);
    }

    // The base changed after the load must have no effect: base 0 gives 0 + 2 * 8 = 16, whereas
    // converting at save time would give -8192 + 16 = -8176.
    void RawBaseIsReadAtLoadNotAtSave() {
        SetRawBase("0");
        QVERIFY(!Load(Write("ties.raw", RawFileWithSample(0, 96))));  // a tie: 96 / 64 -> 2
        SetRawBase("-8192");
        const QByteArray saved = Save();
        QCOMPARE(saved.mid(18, 6), QByteArray::fromHex("00001000F0FF"));  // 16, -16
        QCOMPARE(saved.mid(24, 6), QByteArray::fromHex("00000000E0FF"));  // 0, -32
    }

    void RawBaseOfLettersReadsZero() {
        SetRawBase("letters");
        QVERIFY(!Load(Write("zero.raw", RawFile(131072))));
        QCOMPARE(Save().mid(18, 6), QByteArray::fromHex("00000000E0FF"));
        QCOMPARE(controls_->rawBaseBox->Text(), QString("letters"));
    }

    void FailedOrCancelledLoadKeepsTheLoadedHeights_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QByteArray>("secondFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << true << QByteArray() << QString();
        QTest::newRow("empty file") << false << QByteArray() << "Read beyond end of file.";
        // Here 65535 whole samples do reach the store before the read fails, yet the heights must
        // stay as they were.
        QTest::newRow("one byte short")
            << false << RawFile(131071, '\x01') << "Read beyond end of file.";
    }

    // A second load that does not finish must not replace the heights of the first one. Its
    // samples and the raw base differ from the first load's, so that converting anything again,
    // the old samples included, would change the saved file.
    void FailedOrCancelledLoadKeepsTheLoadedHeights() {
        QFETCH(bool, cancel);
        QFETCH(QByteArray, secondFile);
        QFETCH(QString, message);
        QVERIFY(!Load(Write("first.raw", RawFile(131072, '\xFF'))));
        const QByteArray before = Save();
        SetRawBase("0");

        const auto error = Load(cancel ? kCancel : Write("second.raw", secondFile));
        QCOMPARE(error ? error->text : QString(), message);
        QCOMPARE(Save(), before);
    }

    void ShortFileStoresWholeSamplesOnly() {
        // Marker values: 131071 bytes hold 65535 whole samples and one odd byte, so the last entry
        // but one must become 0x0101 while the last keeps its marker.
        form_->Store().RawSamples[255][255] = 4321;
        form_->Store().RawSamples[255][254] = 4321;
        const auto error = Load(Write("short.raw", RawFile(131071, '\x01')));
        QVERIFY(error);
        QCOMPARE(form_->Store().RawSamples[255][254], std::uint16_t{0x0101});
        QCOMPARE(form_->Store().RawSamples[255][255], std::uint16_t{4321});
    }

    void OpenFailuresAreReported_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing.raw"
                                      << "File not found.";
        QTest::newRow("missing folder") << "nowhere/missing.raw"
                                        << "Invalid filename.";
        QTest::newRow("a folder") << "."
                                  << "File access denied.";
    }

    void OpenFailuresAreReported() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        form_->Store().RawSamples[0][0] = 77;
        const auto error = Load(dir_->filePath(name));
        QVERIFY(error);
        QCOMPARE(error->text, message);
        QCOMPARE(form_->Store().RawSamples[0][0], std::uint16_t{77});
    }

    // A FIFO with no peer neither hangs the window nor passes for a file: loading finds it
    // empty, saving finds nobody to take the bytes (ENXIO).
    void FifoWithoutPeerIsReported() {
        const QString fifo = dir_->filePath("fifo");
        if (!testing::MakeFifo(fifo.toStdString()))
            QSKIP(testing::kNoFifoHere);
        form_->Store().RawSamples[0][0] = 77;
        const auto load_error = Load(fifo);
        QVERIFY(load_error);
        QCOMPARE(load_error->text, QString("Read beyond end of file."));
        QCOMPARE(form_->Store().RawSamples[0][0], std::uint16_t{77});

        dialogs_->answers = {fifo};
        const auto save_error =
            CaptureErrorBox([&] { controls_->saveConvFromRawFileButton->click(); });
        QVERIFY(save_error);
        QCOMPARE(save_error->text, QString("I/O error %1.").arg(ENXIO));
    }

    void LoadBuildsTheHeaderFirst() {
        controls_->firstByteEdit->setText("255");
        controls_->secondByteEdit->setText("0");
        QVERIFY(!Load(kCancel));
        QCOMPARE(form_->Store().HeaderWords[0], std::uint16_t{0x00FF});
        QCOMPARE(dialogs_->runs, QStringList{"open"});
    }
};

QTEST_MAIN(RawFileCommandsTest)
#include "raw_file_commands_test.moc"
