/*
 * Builds the converter's window, with one page for pictures and one for raw files, and carries out
 * its commands. The constructor creates the pages, fills them and connects signals last, when the
 * widgets to connect exist. An opened picture goes into Image1, Button1Click samples it into the
 * heightmap, and Button4Click converts that and writes the result; Button5Click reads and converts
 * a raw file, which Button6Click can then write. The commands share the HeightStore that
 * TheHeightStore() returns, so the outcome of a save depends on what ran before it.
 */
#include "window/main_form.h"

#include <QFile>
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
#include "sources/picture.h"
#include "sources/raw_height_file.h"
#include "window/button.h"
#include "window/colors.h"
#include "window/error_display.h"
#include "window/file_dialogs.h"
#include "window/picture_view.h"
#include "window/shape.h"
#include "window/spin_edit.h"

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
    return font;
}

// The core functions take narrow strings. encodeName() gives the bytes the platform uses for file
// names, so paths with non-ASCII letters keep their meaning.
std::string FilePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QLineEdit* MakeEdit(QWidget* page, const char* name, const QRect& geometry, const QString& text) {
    auto* edit = new QLineEdit(text, page);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    // QLineEdit stops at 32767 characters unless told otherwise; longer text would be cut without
    // notice.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* MakeButton(QWidget* page, const char* name, const QRect& geometry,
                        const QString& caption) {
    auto* button = new TButton(caption, page);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLabel* MakeLabel(QWidget* page, const char* name, const QPoint& place, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(name);
    label->move(place);
    // The size follows from caption and font, so the page must already sit inside the window,
    // whose font it inherits, when labels are made.
    label->adjustSize();
    return label;
}

TSpinEdit* MakeSpinEdit(QWidget* page, const char* name, const QRect& geometry, int min, int max,
                        int value) {
    auto* box = new TSpinEdit(page, min, max, value);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

// Links neighbours in pairs: {A, B, C} gives A to B, then B to C. The pairs must be set in this
// order, because setTabOrder() moves its second widget to just behind the first.
void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

}  // namespace

// Only a reference to the dialogs is kept, so the caller's object must live as long as the window
// can still run a command.
TForm1::TForm1(FileDialogs& dialogs) : dialogs_(dialogs) {
    setObjectName("Form1");
    setWindowTitle("Heightmap converter");
    setFont(WindowFont());
    resize(689, 329);
    move(212, 132);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(0, 0, 689, 329);
    // The pages start without a parent; addTab() below gives them to the tab widget, which deletes
    // them with itself.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, "From Image");
    PageControl1->addTab(TabSheet2, "From raw file");
    PageControl1->setCurrentIndex(0);

    BuildImagePage();
    BuildRawFilePage();
    WireEvents();
}

void TForm1::BuildImagePage() {
    QWidget* page = TabSheet1;
    Image1 = new TImage(page, DefaultPicture());
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 8, 256, 256);
    Button2 = MakeButton(page, "Button2", {8, 272, 75, 25}, "Open Picture");
    Edit1 = MakeEdit(page, "Edit1", {304, 8, 121, 21}, "0");
    Edit2 = MakeEdit(page, "Edit2", {304, 40, 121, 21}, "0");
    Edit3 = MakeEdit(page, "Edit3", {304, 72, 121, 21}, "0");
    Label6 = MakeLabel(page, "Label6", {288, 104}, "Waterlevel=");
    Label3 = MakeLabel(page, "Label3", {288, 72}, "Y=");
    Label2 = MakeLabel(page, "Label2", {288, 40}, "X=");
    Label1 = MakeLabel(page, "Label1", {272, 8}, "Color");
    Label4 = MakeLabel(page, "Label4", {448, 8}, "First byte");
    Label5 = MakeLabel(page, "Label5", {432, 32}, "Second byte");
    Edit4 = MakeEdit(page, "Edit4", {496, 8, 121, 21}, "22");
    Edit5 = MakeEdit(page, "Edit5", {496, 32, 121, 21}, "23");
    Button1 = MakeButton(page, "Button1", {496, 56, 121, 25}, "Parse image");
    Button3 = MakeButton(page, "Button3", {496, 88, 121, 25}, "Save heightmap to...");
    Button4 = MakeButton(page, "Button4", {496, 120, 121, 25}, "Save conv");
    Shape1 = new TShape(page, MakeColor(0x40, 0x40, 0x40));
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(328, 120, 65, 65);
    SpinEdit1 = MakeSpinEdit(page, "SpinEdit1", {496, 152, 121, 22}, 1, 255, 18);
    Label7 = MakeLabel(page, "Label7", {424, 160}, "height modifier");
    SpinEdit2 = MakeSpinEdit(page, "SpinEdit2", {352, 96, 73, 22}, 1, 256, 63);

    ChainTabOrder({Button2, Edit1, Edit2, Edit3, Edit4, Edit5, Button1, Button3, Button4, SpinEdit1,
                   SpinEdit2});
}

void TForm1::BuildRawFilePage() {
    QWidget* page = TabSheet2;
    Button5 = MakeButton(page, "Button5", {8, 56, 89, 25}, "Load Raw File");
    Button6 = MakeButton(page, "Button6", {104, 56, 97, 25}, "Save conv");
    SpinEdit3 = MakeSpinEdit(page, "SpinEdit3", {208, 56, 121, 22}, 0, 0, -8192);
    ChainTabOrder({Button5, Button6, SpinEdit3});
}

void TForm1::WireEvents() {
    // The slot outlives this function, so it holds the handler pointer by value. The handlers
    // catch nothing themselves; a new command should be wired through RunCommand like the others.
    const auto on_click = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    on_click(Button1, &TForm1::Button1Click);
    on_click(Button2, &TForm1::Button2Click);
    on_click(Button3, &TForm1::Button3Click);
    on_click(Button4, &TForm1::Button4Click);
    on_click(Button5, &TForm1::Button5Click);
    on_click(Button6, &TForm1::Button6Click);
    connect(Image1, &TImage::MouseMoved, this,
            [this](int x, int y) { RunCommand([this, x, y] { Image1MouseMove(x, y); }); });
    connect(SpinEdit2, &TSpinEdit::OnChange, this,
            [this] { RunCommand([this] { SpinEdit2Change(); }); });
}

// Passes both fields on as typed, without checking them here. The three commands that call this do
// so first, so an edited byte has no effect until one of them runs.
void TForm1::RebuildHeader(HeightStore& store) {
    store.HeaderWords = BuildHeader(Edit4->text().toStdString(), Edit5->text().toStdString());
}

void TForm1::Image1MouseMove(int x, int y) {
    const Rgb color = PixelColor(Image1->picture(), x, y);
    // The three components are joined in decimal with no separator or padding: 12, 34 and 5 read
    // as 12345.
    Edit1->setText(QString::number(color.r) + QString::number(color.g) + QString::number(color.b));
    Edit2->setText(QString::number(x));
    Edit3->setText(QString::number(y));
}

// Opening a picture does not sample it. Until this runs, Button4Click goes on converting the
// heightmap already in the store.
void TForm1::Button1Click() {
    SampleHeightmap(Image1->picture(), TheHeightStore().Heightmap);
}

void TForm1::Button2Click() {
    const auto path = dialogs_.RunOpenPictureDialog(this);
    if (!path)
        return;
    // The picture is loaded before SetPicture() is called, so if loading throws, the old one stays
    // on show.
    Image1->SetPicture(LoadPicture(*path));
}

void TForm1::Button3Click() {
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteHeightListing(TheHeightStore(), FilePath(*path));
}

// Header and conversion are done before the dialog opens. Cancelling therefore skips just the
// file: the store already holds the new result, and Button6Click would write from it.
void TForm1::Button4Click() {
    HeightStore& store = TheHeightStore();
    RebuildHeader(store);
    ConvertHeightmap(store, SpinEdit1->Value());
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteConversionFile(store, FilePath(*path));
}

void TForm1::SpinEdit2Change() {
    const std::int32_t level = SpinEdit2->Value();
    // A level of 0 or less leaves the swatch in its last colour.
    if (level <= 0)
        return;
    Shape1->SetBrushColor(MakeColor(level, level, level));
}

void TForm1::Button5Click() {
    HeightStore& store = TheHeightStore();
    // This comes before the dialog, so the header words follow the two fields even when the load
    // is cancelled.
    RebuildHeader(store);
    // The planes change only once a whole raw file has been read: a cancelled or failed load
    // keeps the heights of the last conversion.
    const auto path = dialogs_.RunOpenDialog(this);
    if (!path)
        return;
    ReadRawHeightFile(store.RawSamples, FilePath(*path));
    ConvertRawSamples(store, SpinEdit3->Value());
}

// Converts nothing itself. A change to SpinEdit3 since the last load is not in the file, because
// that box is read in Button5Click alone.
void TForm1::Button6Click() {
    HeightStore& store = TheHeightStore();
    RebuildHeader(store);
    const auto path = dialogs_.RunSaveDialog(this);
    if (!path)
        return;
    WriteConversionFile(store, FilePath(*path));
}

}  // namespace heightconv
