#pragma once

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/program_fonts.h"
#include "core/height_store.h"
#include "window/color_swatch.h"
#include "window/file_dialogs.h"
#include "window/integer_spin_box.h"
#include "window/main_window.h"
#include "window/picture_view.h"

namespace heightconv::testing {

// A dialog answer that cancels the run.
inline const QString kCancel = QStringLiteral("<cancel>");

// Dialogs that answer from a script, so that a command's path through its dialog is chosen by
// the test; every run is recorded.
class ScriptedDialogs : public FileDialogs {
  public:
    // One answer per run: a path, or kCancel.
    std::deque<QString> answers;
    QStringList runs;

    std::optional<QString> RunSaveDialog(QWidget*) override { return Next("save"); }
    std::optional<QString> RunOpenDialog(QWidget*) override { return Next("open"); }
    std::optional<QString> RunOpenPictureDialog(QWidget*) override { return Next("picture"); }

  private:
    std::optional<QString> Next(const QString& kind) {
        runs << kind;
        if (answers.empty())
            return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer == kCancel)
            return std::nullopt;
        return answer;
    }
};

// Every modal widget that opened when no test expected it, gathered by the answerers below and
// checked after each test.
inline QStringList& UnexpectedModals() {
    static QStringList modals;
    return modals;
}

// Answers the next modal widget through the event loop: `answer` gets it and must close it.
// Every later modal is closed and recorded as unexpected, and so is the answered one when it
// is still open after kPatienceMs, so that a wrong box fails its test instead of hanging it.
// Keep the object alive until the modal widget has been answered.
class ModalAnswerer {
  public:
    static constexpr int kPollMs = 10;
    static constexpr int kPatienceMs = 5000;

    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(kPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    bool Answered() const { return answered_; }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!answered_) {
            answered_ = true;
            answeredModal_ = modal;
            answer_(modal);
            return;
        }
        if (modal == answeredModal_ && (waitedMs_ += kPollMs) < kPatienceMs)
            return;
        UnexpectedModals() << Describe(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    static QString Describe(QWidget* modal) {
        const auto* box = qobject_cast<QMessageBox*>(modal);
        return QString::fromLatin1(modal->metaObject()->className()) + ": " +
               (box ? box->text() : modal->windowTitle());
    }

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    bool answered_ = false;
    QPointer<QWidget> answeredModal_;
    int waitedMs_ = 0;
};

// Fails the running test when a modal widget opened that nobody expected.
inline void VerifyNoUnexpectedModals() {
    const QStringList unexpected = std::exchange(UnexpectedModals(), {});
    QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected: " + unexpected.join("; ")));
}

struct ShownError {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

// Runs `action` and returns the error box it showed, if any, after pressing its OK button.
inline std::optional<ShownError> CaptureErrorBox(const std::function<void()>& action) {
    std::optional<ShownError> shown;
    ModalAnswerer answerer([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        shown = ShownError{box->text(), box->windowTitle(), box->icon(),
                           static_cast<int>(box->buttons().size())};
        box->accept();
    });
    action();
    return shown;
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// One record of a conversion file: the leading 0, the upper and the lower height.
struct Record {
    int lead;
    int upper;
    int lower;
};

inline int WordAt(const QByteArray& bytes, qsizetype offset) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

inline Record RecordOf(const QByteArray& bytes, int cell) {
    const qsizetype offset = 18 + 6 * qsizetype{cell};
    return {WordAt(bytes, offset), WordAt(bytes, offset + 2), WordAt(bytes, offset + 4)};
}

// The header the start values make: words 22 + 256 x 23, 128, 16, 0, 0, 0, 1, 0, 1.
inline const QByteArray kDefaultHeader =
    QByteArray::fromHex("161780001000000000000000010000000100");

// Replaces a field's whole text as a user would: select all, then type.
inline void TypeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field, text);
    }
}

// The window's control of that class and object name; the test ends at once without one.
template <class Control>
Control* FindControl(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr)
        qFatal("the window has no %s named %s", Control::staticMetaObject.className(), name);
    return control;
}

// The window's controls as a user's tools find them: by their object names.
struct WindowControls {
    explicit WindowControls(QWidget& window)
        : pages(FindControl<QTabWidget>(window, "PageControl1")),
          imagePage(FindControl<QWidget>(window, "TabSheet1")),
          rawFilePage(FindControl<QWidget>(window, "TabSheet2")),
          pictureView(FindControl<PictureView>(window, "Image1")),
          openPictureButton(FindControl<QPushButton>(window, "Button2")),
          colorEdit(FindControl<QLineEdit>(window, "Edit1")),
          xEdit(FindControl<QLineEdit>(window, "Edit2")),
          yEdit(FindControl<QLineEdit>(window, "Edit3")),
          waterLevelLabel(FindControl<QLabel>(window, "Label6")),
          yLabel(FindControl<QLabel>(window, "Label3")),
          xLabel(FindControl<QLabel>(window, "Label2")),
          colorLabel(FindControl<QLabel>(window, "Label1")),
          firstByteLabel(FindControl<QLabel>(window, "Label4")),
          secondByteLabel(FindControl<QLabel>(window, "Label5")),
          firstByteEdit(FindControl<QLineEdit>(window, "Edit4")),
          secondByteEdit(FindControl<QLineEdit>(window, "Edit5")),
          parseImageButton(FindControl<QPushButton>(window, "Button1")),
          saveHeightmapButton(FindControl<QPushButton>(window, "Button3")),
          saveConvFromPictureButton(FindControl<QPushButton>(window, "Button4")),
          waterLevelSwatch(FindControl<ColorSwatch>(window, "Shape1")),
          heightModifierBox(FindControl<IntegerSpinBox>(window, "SpinEdit1")),
          heightModifierLabel(FindControl<QLabel>(window, "Label7")),
          waterLevelBox(FindControl<IntegerSpinBox>(window, "SpinEdit2")),
          loadRawFileButton(FindControl<QPushButton>(window, "Button5")),
          saveConvFromRawFileButton(FindControl<QPushButton>(window, "Button6")),
          rawBaseBox(FindControl<IntegerSpinBox>(window, "SpinEdit3")) {}

    QTabWidget* pages;
    QWidget* imagePage;
    QWidget* rawFilePage;
    PictureView* pictureView;
    QPushButton* openPictureButton;
    QLineEdit* colorEdit;
    QLineEdit* xEdit;
    QLineEdit* yEdit;
    QLabel* waterLevelLabel;
    QLabel* yLabel;
    QLabel* xLabel;
    QLabel* colorLabel;
    QLabel* firstByteLabel;
    QLabel* secondByteLabel;
    QLineEdit* firstByteEdit;
    QLineEdit* secondByteEdit;
    QPushButton* parseImageButton;
    QPushButton* saveHeightmapButton;
    QPushButton* saveConvFromPictureButton;
    ColorSwatch* waterLevelSwatch;
    IntegerSpinBox* heightModifierBox;
    QLabel* heightModifierLabel;
    IntegerSpinBox* waterLevelBox;
    QPushButton* loadRawFileButton;
    QPushButton* saveConvFromRawFileButton;
    IntegerSpinBox* rawBaseBox;
};

// A fresh window, with its own zero store, scripted dialogs and a scratch folder.
class FormFixture {
  public:
    FormFixture() {
        form.show();
        form.activateWindow();
    }

    bool Ready() { return dir.isValid() && QTest::qWaitForWindowActive(&form); }

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // The fonts shipped beside the program, loaded as the window's start-up loads them, before
    // the window takes its font (the Windows test programs have the window's font beside them).
    const bool programFontsLoaded = (LoadProgramFonts(), true);
    ScriptedDialogs dialogs;
    MainWindow form{dialogs};
    WindowControls controls{form};
    QTemporaryDir dir;
};

// Base of the window tests: every test function runs on a fresh fixture.
class FormTest : public QObject {
    Q_OBJECT

  protected:
    QString PathIn(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<FormFixture> fixture_;
    MainWindow* form_ = nullptr;
    const WindowControls* controls_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    QTemporaryDir* dir_ = nullptr;

  protected slots:
    void init() {
        fixture_ = std::make_unique<FormFixture>();
        form_ = &fixture_->form;
        controls_ = &fixture_->controls;
        dialogs_ = &fixture_->dialogs;
        dir_ = &fixture_->dir;
        QVERIFY(fixture_->Ready());
    }

    void cleanup() {
        fixture_.reset();
        VerifyNoUnexpectedModals();
    }
};

}  // namespace heightconv::testing
