// Silences the console as the window does, then provokes the output that used to reach it: a Qt
// warning, text on both standard streams, and libpng's own error text for an icon whose
// embedded PNG is corrupt. Exits 0 when the icon was refused with its message.
#include <QGuiApplication>
#include <cstdio>

#include "app/quiet_console.h"
#include "core/error.h"
#include "picture/picture_loading.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    heightconv::QuietConsoleUnlessDiagnostics();
    int app_argc = 1;
    QGuiApplication application(app_argc, argv);
    qWarning("probe: a Qt warning");
    std::fputs("probe: standard output\n", stdout);
    std::fputs("probe: standard error\n", stderr);
    try {
        heightconv::LoadPicture(QString::fromLocal8Bit(argv[1]));
    } catch (const heightconv::Error& error) {
        return std::string(error.what()) == "Icon image is not valid" ? 0 : 1;
    }
    return 1;
}
