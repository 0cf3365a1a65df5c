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
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(FileDialogs& dialogs);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TImage* Image1;
    QPushButton* Button2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLabel* Label6;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button4;
    TShape* Shape1;
    TSpinEdit* SpinEdit1;
    QLabel* Label7;
    TSpinEdit* SpinEdit2;
    QPushButton* Button5;
    QPushButton* Button6;
    TSpinEdit* SpinEdit3;

    void Image1MouseMove(int x, int y);  // pointer readout
    void Button1Click();                 // "Parse image"
    void Button3Click();                 // "Save heightmap to..."
    void Button2Click();                 // "Open Picture"
    void Button4Click();                 // "Save conv" from the picture levels
    void SpinEdit2Change();              // the water-level swatch
    void Button5Click();                 // "Load Raw File"
    void Button6Click();                 // "Save conv" from the planes as they stand

  private:
    void BuildImagePage();
    void BuildRawFilePage();
    void WireEvents();
    void RebuildHeader(HeightStore& store);

    FileDialogs& dialogs_;
};

}  // namespace heightconv
