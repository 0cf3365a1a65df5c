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

  private:
    void ShowPixelUnderPointer(int x, int y);  // pointer readout
    void ParseImage();                         // "Parse image"
    void SaveHeightmap();                      // "Save heightmap to..."
    void OpenPicture();                        // "Open Picture"
    void SaveConvFromPicture();                // "Save conv" from the picture levels
    void UpdateWaterLevelSwatch();             // the water-level swatch
    void LoadRawFile();                        // "Load Raw File"
    void SaveConvFromRawFile();                // "Save conv" from the planes as they stand

    void BuildImagePage();
    void BuildRawFilePage();
    void WireEvents();
    void RebuildHeader();

    // The controls, each named (objectName) as the window has always named it: "Button4" …
    QTabWidget* pages_;
    QWidget* imagePage_;
    QWidget* rawFilePage_;
    PictureView* pictureView_;
    QPushButton* openPictureButton_;
    QLineEdit* colorEdit_;
    QLineEdit* xEdit_;
    QLineEdit* yEdit_;
    QLabel* waterLevelLabel_;
    QLabel* yLabel_;
    QLabel* xLabel_;
    QLabel* colorLabel_;
    QLabel* firstByteLabel_;
    QLabel* secondByteLabel_;
    QLineEdit* firstByteEdit_;
    QLineEdit* secondByteEdit_;
    QPushButton* parseImageButton_;
    QPushButton* saveHeightmapButton_;
    QPushButton* saveConvFromPictureButton_;
    ColorSwatch* waterLevelSwatch_;
    IntegerSpinBox* heightModifierBox_;
    QLabel* heightModifierLabel_;
    IntegerSpinBox* waterLevelBox_;
    QPushButton* loadRawFileButton_;
    QPushButton* saveConvFromRawFileButton_;
    IntegerSpinBox* rawBaseBox_;

    FileDialogs& dialogs_;
    // On the heap: the planes take some 450 KB.
    const std::unique_ptr<HeightStore> store_;
};

}  // namespace heightconv
