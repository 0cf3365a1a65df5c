#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/height_store.h"
#include "tests/support/scratch.h"
#include "window/main_window.h"
#include "window/picture_view.h"
#include "window_test_support.h"

using namespace heightconv;
using namespace heightconv::testing;

namespace {

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// The event is handled before sendEvent returns, so an error box comes up inside the caller's
// capture. It bypasses the window system, so the position may lie outside the view, as in a drag.
void MoveOverView(PictureView* view, QPoint position, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, position, view->mapToGlobal(position), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

}  // namespace

class PictureCommandsTest : public FormTest {
    Q_OBJECT

  private:
    QString Save(const QString& name, const QImage& image) {
        const QString path = dir_->filePath(name);
        return image.save(path) ? path : QString();
    }

    std::optional<ShownError> Open(const QString& path) {
        dialogs_->answers = {path};
        return CaptureErrorBox([&] { controls_->openPictureButton->click(); });
    }

    std::optional<ShownError> Parse() {
        return CaptureErrorBox([&] { controls_->parseImageButton->click(); });
    }

    QStringList Readout() const {
        return {controls_->colorEdit->text(), controls_->xEdit->text(), controls_->yEdit->text()};
    }

  private slots:
    void ParsingTheDefaultPictureGivesItsGreys() {
        QVERIFY(!Parse());
        const QImage& shown = controls_->pictureView->ShownPicture().Image();
        const LevelGrid& levels = form_->Store().Heightmap;
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                QCOMPARE(int(levels[x][y]), qRed(shown.pixel(x, y)));
                QVERIFY(levels[x][y] >= 63 && levels[x][y] <= 103);
            }
        }
    }

    void OpenedPictureIsShownAndSampledOnlyOnParse() {
        QImage picture = Filled(100, 50, Qt::white);
        picture.setPixelColor(12, 5, QColor(12, 5, 200));
        QVERIFY(!Open(Save("small.bmp", picture)));
        QCOMPARE(controls_->pictureView->ShownPicture().Image().size(), QSize(100, 50));
        QCOMPARE(form_->Store().Heightmap[0][0], 0);  // opening does not sample

        QVERIFY(!Parse());
        const LevelGrid& levels = form_->Store().Heightmap;
        QCOMPARE(levels[0][0], 255);
        QCOMPARE(levels[12][5], 72);
        QCOMPARE(levels[99][49], 255);
        QCOMPARE(levels[100][0], 0);
        QCOMPARE(levels[0][50], 0);
    }

    // The view draws the picture at its own size from its top-left corner: no scaling, no
    // centring, nothing drawn beyond it.
    void OpenedPictureIsDrawnAtNaturalSizeFromTheTopLeft() {
        QImage picture(100, 50, QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor(2 * x, 4 * y, 200));
        }
        QVERIFY(!Open(Save("pattern.bmp", picture)));
        const QImage shown = controls_->pictureView->grab().toImage();
        QCOMPARE(shown.size(), QSize(256, 256));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(shown.pixel(x, y), picture.pixel(x, y));
        }
        const QRgb background = shown.pixel(255, 255);
        QCOMPARE(shown.pixel(100, 0), background);
        QCOMPARE(shown.pixel(0, 50), background);
        QVERIFY(qBlue(background) != 200);
    }

    void CancelledOpenKeepsThePicture() {
        const qint64 shown_before = controls_->pictureView->ShownPicture().Image().cacheKey();
        QVERIFY(!Open(kCancel));
        QCOMPARE(dialogs_->runs, QStringList{"picture"});
        QCOMPARE(controls_->pictureView->ShownPicture().Image().cacheKey(), shown_before);
    }

    void FailedOpenKeepsThePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown extension")
            << "terrain.jpg" << QByteArray("x") << "Unknown picture file extension (.jpg)";
        QTest::newRow("no extension")
            << "terrain" << QByteArray("x") << "Unknown picture file extension (.)";
        QTest::newRow("not a bitmap")
            << "junk.bmp" << QByteArray(64, 'j') << "Bitmap image is not valid.";
        QTest::newRow("missing file")
            << "missing.bmp" << QByteArray()
            << "Cannot open file \"%1\". " +
                   QString::fromStdString(testing::SystemWordsForMissingFile()) + ".";
    }

    void FailedOpenKeepsThePicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path =
            content.isEmpty() ? dir_->filePath(name) : fixture_->WriteFile(name, content);
        const qint64 shown_before = controls_->pictureView->ShownPicture().Image().cacheKey();
        const auto error = Open(path);
        QVERIFY(error);
        QCOMPARE(error->text, message.contains("%1") ? message.arg(path) : message);
        QCOMPARE(controls_->pictureView->ShownPicture().Image().cacheKey(), shown_before);
    }

    void IconIsShownButCannotBeSampledOrRead() {
        QVERIFY(!Parse());
        const LevelGrid before = form_->Store().Heightmap;
        QVERIFY(!Open(Save("icon.ico", Filled(32, 32, Qt::red))));
        QVERIFY(!controls_->pictureView->ShownPicture().IsBitmap());

        const auto parse_error = Parse();
        QVERIFY(parse_error);
        QCOMPARE(parse_error->text, QString("Can only modify an image if it contains a bitmap."));
        QVERIFY(form_->Store().Heightmap == before);

        controls_->colorEdit->setText("keep");
        for (int i = 0; i < 2; ++i) {
            const auto move_error = CaptureErrorBox([&] {
                MoveOverView(controls_->pictureView, {3, 3});
            });
            QVERIFY(move_error);
            QCOMPARE(move_error->text, parse_error->text);
        }
        QCOMPARE(controls_->colorEdit->text(), QString("keep"));
    }

    void PointerReadout_data() {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<QStringList>("readout");
        // The colour text joins the decimal channels without padding: 12, 5 and 200 give "125200",
        // and a place beyond the picture gives "000".
        QTest::newRow("coloured pixel")
            << QPoint(12, 5) << Qt::MouseButtons() << QStringList{"125200", "12", "5"};
        QTest::newRow("white pixel")
            << QPoint(0, 0) << Qt::MouseButtons() << QStringList{"255255255", "0", "0"};
        QTest::newRow("beyond the picture, inside the view")
            << QPoint(150, 20) << Qt::MouseButtons() << QStringList{"000", "150", "20"};
        QTest::newRow("dragged left of the view")
            << QPoint(-7, 3) << Qt::MouseButtons(Qt::LeftButton) << QStringList{"000", "-7", "3"};
        // Outside the view a left-button drag is reported, but this move is not: the three texts
        // stay at their start value "0". The row before it expects other texts, so each row needs
        // a fresh form.
        QTest::newRow("outside with the right button only")
            << QPoint(-7, 3) << Qt::MouseButtons(Qt::RightButton) << QStringList{"0", "0", "0"};
    }

    void PointerReadout() {
        QFETCH(QPoint, position);
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(QStringList, readout);
        QImage picture = Filled(100, 50, Qt::white);
        picture.setPixelColor(12, 5, QColor(12, 5, 200));
        QVERIFY(!Open(Save("readout.bmp", picture)));
        QVERIFY(!CaptureErrorBox([&] { MoveOverView(controls_->pictureView, position, buttons); }));
        QCOMPARE(Readout(), readout);
    }

    void OpeningWithoutParsingKeepsTheOldLevels() {
        QVERIFY(!Parse());
        const LevelGrid sampled = form_->Store().Heightmap;
        QVERIFY(!Open(Save("white.bmp", Filled(256, 256, Qt::white))));
        const QString listing = dir_->filePath("listing.txt");
        dialogs_->answers = {listing};
        QVERIFY(!CaptureErrorBox([&] { controls_->saveHeightmapButton->click(); }));
        const QByteArray text = FileBytes(listing);
        QVERIFY(text.startsWith("x=0 y=0 height=" + QByteArray::number(sampled[0][0]) + "\r\n"));
        QVERIFY(!text.contains("height=255"));
    }
};

QTEST_MAIN(PictureCommandsTest)
#include "picture_commands_test.moc"
