#pragma once

#include <QWidget>
#include <memory>

#include "core/height_store.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace heightconv {

class FileDialogs;
class PictureView;
class ColorSwatch;
class IntegerSpinBox;

// The program's one window: two pages of controls whose handlers are the commands.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(FileDialogs& dialogs);

    // What the commands read and write, zero at first; it lives as long as the window.
    HeightStore& Store() { return *store_; }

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

    void ShowPixelUnderPointer(int x, int y);  // pointer readout
    void ParseImage();                         // "Parse image"
    void SaveHeightmap();                      // "Save heightmap to..."
    void OpenPicture();                        // "Open Picture"
    void SaveConvFromPicture();                // "Save conv" from the picture levels
    void UpdateWaterLevelSwatch();             // the water-level swatch
    void LoadRawFile();                        // "Load Raw File"
    void SaveConvFromRawFile();                // "Save conv" from the planes as they stand

  private:
    void BuildImagePage();
    void BuildRawFilePage();
    void WireEvents();
    void RebuildHeader();

    FileDialogs& dialogs_;
    // On the heap: the planes take some 450 KB.
    const std::unique_ptr<HeightStore> store_;
};

}  // namespace heightconv
