#include "window/file_dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "picture/picture_loading.h"

namespace heightconv {
namespace {

// The file types as the picture dialog captions them, and the patterns Qt filters with.
struct PictureFileType {
    QString caption;
    QString filter;
};

const std::array<PictureFileType, 5>& PictureTypes() {
    static const std::array<PictureFileType, 5> kTypes{{
        {"All (*.bmp;*.ico;*.emf;*.wmf)", "All (*.bmp *.ico *.emf *.wmf)"},
        {"Bitmaps (*.bmp)", "Bitmaps (*.bmp)"},
        {"Icons (*.ico)", "Icons (*.ico)"},
        {"Enhanced Metafiles (*.emf)", "Enhanced Metafiles (*.emf)"},
        {"Metafiles (*.wmf)", "Metafiles (*.wmf)"},
    }};
    return kTypes;
}

// The widget dialog's own children that these dialogs reach, null where this Qt has none.
struct QtDialogChildren {
    QLineEdit* fileName;
    QComboBox* fileTypes;
    QLabel* fileTypesLabel;
};

// QFileDialog has no public call for three things these dialogs do: start with the whole last
// path typed in (selectFile() types the file's name alone), hide the type list where every file
// is listed, and caption the picture types otherwise than Qt's blank-separated patterns. So they
// find the children by the object names of Qt's own form, checked on Qt 6.4.2 (Debian 12).
// Should a Qt name them otherwise, nothing fails, but the dialogs open in the last folder with
// no name typed, the save and open dialogs show Qt's "All Files (*)", and the picture dialog
// captions its types Qt's way and forgets the one chosen; file_dialogs_test says which child
// is missing.
QtDialogChildren FindQtDialogChildren(const QFileDialog& dialog) {
    return {dialog.findChild<QLineEdit*>("fileNameEdit"),
            dialog.findChild<QComboBox*>("fileTypeCombo"),
            dialog.findChild<QLabel*>("fileTypeLabel")};
}

void Configure(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& last_path) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Any file: a typed name that does not exist comes back to the command, which reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (last_path.isEmpty())
        return;
    dialog.setDirectory(QFileInfo(last_path).absolutePath());
    if (QLineEdit* name = FindQtDialogChildren(dialog).fileName)
        name->setText(last_path);
}

std::optional<QString> Run(QFileDialog& dialog, QString& last_path) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    last_path = dialog.selectedFiles().constFirst();
    return last_path;
}

// Shows the picture selected in the file list beside it, shrunk to fit.
class PicturePreview : public QLabel {
  public:
    explicit PicturePreview(QWidget* parent) : QLabel(parent) {
        setFixedSize(200, 200);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::StyledPanel);
    }

    void ShowFile(const QString& path) {
        clear();
        if (path.isEmpty() || QFileInfo(path).isDir())
            return;
        try {
            QImage image = LoadPicture(path).Image();
            if (image.isNull())
                return;
            const QSize room = contentsRect().size();
            // Nearest pixels first: smoothing a large picture whole would widen all of it to 32
            // bits at once, seconds and gigabytes for the largest height pictures.
            if (image.width() > 2 * room.width() || image.height() > 2 * room.height())
                image = image.scaled(2 * room, Qt::KeepAspectRatio, Qt::FastTransformation);
            const bool fits = image.width() <= room.width() && image.height() <= room.height();
            setPixmap(QPixmap::fromImage(
                fits ? image : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } catch (const std::exception&) {
            // A file that cannot be shown simply has no preview.
        }
    }
};

// Without file types every file is listed, and there is no type list to show.
void HideFileTypes(QFileDialog& dialog) {
    const QtDialogChildren children = FindQtDialogChildren(dialog);
    if (children.fileTypes)
        children.fileTypes->hide();
    if (children.fileTypesLabel)
        children.fileTypesLabel->hide();
}

}  // namespace

std::optional<QString> QtFileDialogs::RunSaveDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    Configure(dialog, QFileDialog::AcceptSave, lastSavePath_);
    HideFileTypes(dialog);
    return Run(dialog, lastSavePath_);
}

std::optional<QString> QtFileDialogs::RunOpenDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    Configure(dialog, QFileDialog::AcceptOpen, lastOpenPath_);
    HideFileTypes(dialog);
    return Run(dialog, lastOpenPath_);
}

std::optional<QString> QtFileDialogs::RunOpenPictureDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    QStringList filters;
    for (const auto& type : PictureTypes())
        filters << type.filter;
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(lastPictureType_));
    Configure(dialog, QFileDialog::AcceptOpen, lastPicturePath_);

    // Qt separates patterns with blanks; the list shows them as the program always named them.
    QComboBox* types = FindQtDialogChildren(dialog).fileTypes;
    if (types) {
        for (int i = 0; i < types->count() && i < int(PictureTypes().size()); ++i) {
            types->setItemText(i, PictureTypes()[i].caption);
        }
    }

    // The widget dialog lays itself out in a grid (Qt 6.4.2); the preview takes a new column at
    // its right. Under any other layout the dialog goes without a preview.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* preview = new PicturePreview(&dialog);
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::ShowFile);
    }

    auto path = Run(dialog, lastPicturePath_);
    if (path && types)
        lastPictureType_ = types->currentIndex();
    return path;
}

}  // namespace heightconv
