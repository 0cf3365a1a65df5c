#include "window/main_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <limits>

#include "core/conversion_file.h"
#include "core/conversion_rules.h"
#include "core/height_listing.h"
#include "core/height_store.h"
#include "core/raw_height_file.h"
#include "core/start_settings.h"
#include "picture/default_picture.h"
#include "picture/picture_loading.h"
#include "picture/picture_sampling.h"
#include "window/color_swatch.h"
#include "window/command_button.h"
#include "window/error_display.h"
#include "window/file_dialogs.h"
#include "window/integer_spin_box.h"
#include "window/picture_view.h"

namespace heightconv {
namespace {

// The classic 8-point dialog font where it exists; otherwise a sans-serif of the same 11 pixels
// in which every caption still fits the control it was laid out for.
QFont WindowFont() {
    const QString family =
        QFontDatabase::hasFamily("MS Sans Serif") ? "MS Sans Serif" : "Liberation Sans";
    QFont font(family);
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    // Hinted across as well, some rasterisers (Wine's) draw the one-pixel stem of an 11-pixel
    // "I" as nothing; hinting up and down only keeps it, as most desktops hint anyway.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

std::string FilePath(const QString& path) {
    return path.toStdString();
}

QLineEdit* MakeLineEdit(QWidget* page, const char* name, const QRect& geometry,
                        const QString& text) {
    auto* edit = new QLineEdit(text, page);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    // Lifts QLineEdit's default limit of 32767 characters, so that long pasted text arrives whole.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* MakeButton(QWidget* page, const char* name, const QRect& geometry,
                        const QString& caption) {
    auto* button = new CommandButton(caption, page);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLabel* MakeLabel(QWidget* page, const char* name, const QPoint& place, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(name);
    label->move(place);
    // Must come after the caption is set, and needs the page to be in the window already: the
    // inherited 11-pixel font decides the width.
    label->adjustSize();
    return label;
}

IntegerSpinBox* MakeSpinBox(QWidget* page, const char* name, const QRect& geometry, int min,
                            int max, int value) {
    auto* box = new IntegerSpinBox(page, min, max, value);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // The first widget has nothing before it, so a list of n widgets makes n - 1 links, and an
        // empty or single-entry list makes none.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

}  // namespace

MainWindow::MainWindow(FileDialogs& dialogs)
    : dialogs_(dialogs), store_(std::make_unique<HeightStore>()) {
    setObjectName("Form1");
    setWindowTitle("Heightmap converter");
    setFont(WindowFont());
    resize(689, 329);
    move(212, 132);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setGeometry(0, 0, 689, 329);
    imagePage_ = new QWidget;
    imagePage_->setObjectName("TabSheet1");
    rawFilePage_ = new QWidget;
    rawFilePage_->setObjectName("TabSheet2");
    pages_->addTab(imagePage_, "From Image");
    pages_->addTab(rawFilePage_, "From raw file");
    pages_->setCurrentIndex(0);

    BuildImagePage();
    BuildRawFilePage();
    WireEvents();
}

void MainWindow::BuildImagePage() {
    QWidget* page = imagePage_;
    pictureView_ = new PictureView(page, DefaultPicture());
    pictureView_->setObjectName("Image1");
    pictureView_->setGeometry(8, 8, 256, 256);
    openPictureButton_ = MakeButton(page, "Button2", {8, 272, 75, 25}, "Open Picture");
    colorEdit_ = MakeLineEdit(page, "Edit1", {304, 8, 121, 21}, "0");
    xEdit_ = MakeLineEdit(page, "Edit2", {304, 40, 121, 21}, "0");
    yEdit_ = MakeLineEdit(page, "Edit3", {304, 72, 121, 21}, "0");
    waterLevelLabel_ = MakeLabel(page, "Label6", {288, 104}, "Waterlevel=");
    yLabel_ = MakeLabel(page, "Label3", {288, 72}, "Y=");
    xLabel_ = MakeLabel(page, "Label2", {288, 40}, "X=");
    colorLabel_ = MakeLabel(page, "Label1", {272, 8}, "Color");
    firstByteLabel_ = MakeLabel(page, "Label4", {448, 8}, "First byte");
    secondByteLabel_ = MakeLabel(page, "Label5", {432, 32}, "Second byte");
    firstByteEdit_ = MakeLineEdit(page, "Edit4", {496, 8, 121, 21}, kStartFirstByte);
    secondByteEdit_ = MakeLineEdit(page, "Edit5", {496, 32, 121, 21}, kStartSecondByte);
    parseImageButton_ = MakeButton(page, "Button1", {496, 56, 121, 25}, "Parse image");
    saveHeightmapButton_ = MakeButton(page, "Button3", {496, 88, 121, 25}, "Save heightmap to...");
    saveConvFromPictureButton_ = MakeButton(page, "Button4", {496, 120, 121, 25}, "Save conv");
    waterLevelSwatch_ = new ColorSwatch(page, QColor(0x40, 0x40, 0x40));
    waterLevelSwatch_->setObjectName("Shape1");
    waterLevelSwatch_->setGeometry(328, 120, 65, 65);
    heightModifierBox_ =
        MakeSpinBox(page, "SpinEdit1", {496, 152, 121, 22}, 1, 255, kStartModifier);
    heightModifierLabel_ = MakeLabel(page, "Label7", {424, 160}, "height modifier");
    waterLevelBox_ = MakeSpinBox(page, "SpinEdit2", {352, 96, 73, 22}, 1, 256, 63);

    ChainTabOrder({openPictureButton_, colorEdit_, xEdit_, yEdit_, firstByteEdit_, secondByteEdit_,
                   parseImageButton_, saveHeightmapButton_, saveConvFromPictureButton_,
                   heightModifierBox_, waterLevelBox_});
}

void MainWindow::BuildRawFilePage() {
    QWidget* page = rawFilePage_;
    loadRawFileButton_ = MakeButton(page, "Button5", {8, 56, 89, 25}, "Load Raw File");
    saveConvFromRawFileButton_ = MakeButton(page, "Button6", {104, 56, 97, 25}, "Save conv");
    rawBaseBox_ = MakeSpinBox(page, "SpinEdit3", {208, 56, 121, 22}, 0, 0, kStartRawBase);
    ChainTabOrder({loadRawFileButton_, saveConvFromRawFileButton_, rawBaseBox_});
}

void MainWindow::WireEvents() {
    const auto on_click = [this](QPushButton* button, void (MainWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    on_click(parseImageButton_, &MainWindow::ParseImage);
    on_click(openPictureButton_, &MainWindow::OpenPicture);
    on_click(saveHeightmapButton_, &MainWindow::SaveHeightmap);
    on_click(saveConvFromPictureButton_, &MainWindow::SaveConvFromPicture);
    on_click(loadRawFileButton_, &MainWindow::LoadRawFile);
    on_click(saveConvFromRawFileButton_, &MainWindow::SaveConvFromRawFile);
    connect(pictureView_, &PictureView::MouseMoved, this,
            [this](int x, int y) { RunCommand([this, x, y] { ShowPixelUnderPointer(x, y); }); });
    connect(waterLevelBox_, &IntegerSpinBox::TextChanged, this,
            [this] { RunCommand([this] { UpdateWaterLevelSwatch(); }); });
}

void MainWindow::RebuildHeader() {
    store_->HeaderWords =
        BuildHeader(firstByteEdit_->text().toStdString(), secondByteEdit_->text().toStdString());
}

void MainWindow::ShowPixelUnderPointer(int x, int y) {
    const Rgb color = PixelColor(pictureView_->ShownPicture(), x, y);
    colorEdit_->setText(QString::number(color.r) + QString::number(color.g) +
                        QString::number(color.b));
    xEdit_->setText(QString::number(x));
    yEdit_->setText(QString::number(y));
}

void MainWindow::ParseImage() {
    SampleHeightmap(pictureView_->ShownPicture(), store_->Heightmap);
}

void MainWindow::OpenPicture() {
    const auto path = dialogs_.RunOpenPictureDialog(this);
    if (!path)
        return;
    pictureView_->SetPicture(LoadPicture(*path));
}

void MainWindow::SaveHeightmap() {
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteHeightListing(*store_, FilePath(*path));
}

void MainWindow::SaveConvFromPicture() {
    RebuildHeader();
    ConvertHeightmap(*store_, heightModifierBox_->Value());
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteConversionFile(*store_, FilePath(*path));
}

void MainWindow::UpdateWaterLevelSwatch() {
    const std::int32_t level = waterLevelBox_->Value();
    if (level <= 0)
        return;
    // The level's low byte: a level of 256 shows black.
    const int grey = level & 0xFF;
    waterLevelSwatch_->SetColor(QColor(grey, grey, grey));
}

void MainWindow::LoadRawFile() {
    RebuildHeader();
    // The planes change only once a whole raw file has been read: a cancelled or failed load
    // keeps the heights of the last conversion.
    const auto path = dialogs_.RunOpenDialog(this);
    if (!path)
        return;
    ReadRawHeightFile(store_->RawSamples, FilePath(*path));
    ConvertRawSamples(*store_, rawBaseBox_->Value());
}

// Writes the store as it stands, with a fresh header but no conversion. A new value in rawBaseBox
// needs another load before it can reach the file.
void MainWindow::SaveConvFromRawFile() {
    RebuildHeader();
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteConversionFile(*store_, FilePath(*path));
}

}  // namespace heightconv
