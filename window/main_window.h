#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace heightconv {

class FileDialogs;
struct HeightStore;
class TImage;
class TShape;
class TSpinEdit;

// The program's one window: two pages of controls whose handlers are the commands.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(FileDialogs& dialogs);

    QTabWidget* pages;
    QWidget* imagePage;
    QWidget* rawFilePage;
    TImage* pictureView;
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
    TShape* waterLevelSwatch;
    TSpinEdit* heightModifierBox;
    QLabel* heightModifierLabel;
    TSpinEdit* waterLevelBox;
    QPushButton* loadRawFileButton;
    QPushButton* saveConvFromRawFileButton;
    TSpinEdit* rawBaseBox;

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
    void RebuildHeader(HeightStore& store);

    FileDialogs& dialogs_;
};

}  // namespace heightconv
