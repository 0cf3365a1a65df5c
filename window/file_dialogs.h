#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace heightconv {

// The window's three file dialogs. Each run ends cancelled (nullopt) or with one full path.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> RunSaveDialog(QWidget* parent) = 0;         // SaveDialog1
    virtual std::optional<QString> RunOpenDialog(QWidget* parent) = 0;         // OpenDialog1
    virtual std::optional<QString> RunOpenPictureDialog(QWidget* parent) = 0;  // OpenPictureDialog1
};

// Qt's own dialogs, the same on every desktop. Each starts with the path confirmed at its last
// run; none insists that a typed file or its folder exists, so the command reports that itself.
class QtFileDialogs : public FileDialogs {
  public:
    std::optional<QString> RunSaveDialog(QWidget* parent) override;
    std::optional<QString> RunOpenDialog(QWidget* parent) override;
    std::optional<QString> RunOpenPictureDialog(QWidget* parent) override;

  private:
    QString lastSavePath_;
    QString lastOpenPath_;
    QString lastPicturePath_;
    int lastPictureType_ = 0;
};

}  // namespace heightconv
