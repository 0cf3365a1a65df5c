/*
 * Runs a command and turns an exception that ends it into a modal error box, closing the text with
 * a full stop where needed.
 */
#include "window/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "core/messages.h"

namespace heightconv {

QString ErrorDisplayText(const QString& message) {
    // Thus "abc" becomes "abc.", while "abc!" stays, since "!" sorts below ".".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorDisplay(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    ErrorDisplayText(message), QMessageBox::Ok, QApplication::activeWindow());
    // Without this, a message that looks like markup would be rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunCommand(const std::function<void()>& command) {
    QString message;
    try {
        command();
        return;
    } catch (const std::bad_alloc&) {
        message = QString::fromUtf8(messages::kOutOfMemory);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    ShowErrorDisplay(message);
}

}  // namespace heightconv
