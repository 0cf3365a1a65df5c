#include "app/quiet_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtGlobal>

#include "core/console_text.h"

namespace heightconv {
namespace {

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void QuietConsoleUnlessDiagnostics() {
    if (DiagnosticsWanted())
        return;
    qInstallMessageHandler(DropMessage);
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device < 0)
        return;  // nothing better to point them at; Qt's own messages are dropped all the same
    ::dup2(null_device, STDOUT_FILENO);
    ::dup2(null_device, STDERR_FILENO);
    if (null_device != STDOUT_FILENO && null_device != STDERR_FILENO)
        ::close(null_device);
}

}  // namespace heightconv
