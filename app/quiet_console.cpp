#include "app/quiet_console.h"

#include <QtGlobal>

#include "core/console_text.h"
#include "core/file_io.h"

namespace heightconv {
namespace {

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void QuietConsoleUnlessDiagnostics() {
    if (DiagnosticsWanted())
        return;
    qInstallMessageHandler(DropMessage);
    // Without a null device there is nothing better to point them at; Qt's own messages are
    // dropped all the same.
    SilenceStandardStreams();
}

}  // namespace heightconv
