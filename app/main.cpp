#include <QApplication>

#include "window/file_dialogs.h"
#include "window/main_form.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    heightconv::QtFileDialogs dialogs;
    heightconv::TForm1 form(dialogs);
    form.show();
    return application.exec();
}
