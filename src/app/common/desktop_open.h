#pragma once
// Opening a folder, a file or a web page with the desktop's own opener: QDesktopServices, which goes through
// the desktop portal where the program runs sandboxed and through xdg-open otherwise. When nothing can open
// the address, the user is told so instead of the click doing nothing.

#include <QUrl>

class QWidget;

namespace lumetra::app {

// The message shown when nothing on the system could open `url`.
QString CannotOpenMessage(const QUrl& url);

// Opens `url`; when that fails, `owner` shows CannotOpenMessage (nothing is shown without an owner). True
// when the opener took the address.
bool OpenOrTell(QWidget* owner, const QUrl& url);

}  // namespace lumetra::app
