#include "app/quiet_console.h"

#include <QtGlobal>
#include <cstdlib>
#include <cstring>

#include "core/file_io.h"

namespace heightconv {
namespace {

bool DiagnosticsAsked() {
    const char* value = std::getenv(kDiagnosticsVariable);
    return value != nullptr && std::strcmp(value, "") != 0 && std::strcmp(value, "0") != 0;
}

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void QuietConsoleUnlessDiagnostics() {
    if (DiagnosticsAsked())
        return;
    qInstallMessageHandler(DropMessage);
    // Without a null device there is nothing better to point them at; Qt's own messages are
    // dropped all the same.
    SilenceStandardStreams();
}

}  // namespace heightconv
