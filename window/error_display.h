#pragma once

#include <QString>
#include <functional>

namespace heightconv {

// The message as shown: a full stop is added unless it is empty or already ends in a character
// at or below "." (a full stop, "!", ")", ",", "-", a quote or a blank).
QString ErrorDisplayText(const QString& message);

// The modal error box: the message, the application's title as caption, the error icon, OK.
void ShowErrorDisplay(const QString& message);

// Runs one command. An exception that ends it is shown in the error display; whatever the
// command did before it stays done. This is the one place where commands' failures are caught:
// they must not travel on into the toolkit's event handling, which is not built for exceptions.
void RunCommand(const std::function<void()>& command);

}  // namespace heightconv
