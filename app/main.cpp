#include <QApplication>

#include "app/program_fonts.h"
#include "app/quiet_console.h"
#include "window/file_dialogs.h"
#include "window/main_window.h"

int main(int /*argc*/, char** argv) {
    heightconv::QuietConsoleUnlessDiagnostics();

    // The window reads no command line, and neither may Qt: its own options (-reverse, -style,
    // -platform, -qwindowgeometry …) would change the window. The application object sees the
    // program's name alone, from which it takes the application's name.
    static char fallback_name[] = "heightconv";
    char* program_only[] = {argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
    int program_only_count = 1;
    QApplication application(program_only_count, program_only);
    heightconv::LoadProgramFonts();

    heightconv::QtFileDialogs dialogs;
    heightconv::MainWindow window(dialogs);
    window.show();
    return application.exec();
}
