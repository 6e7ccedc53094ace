/*
 * Wraps QDesktopServices::openUrl so that an invalid address, or one the opener refuses, produces
 * a message to the owner instead of silence.
 */
#include "app/common/desktop_open.h"

#include <QDesktopServices>
#include <QWidget>

#include "app/common/message_window.h"

namespace lumetra::app {

QString CannotOpenMessage(const QUrl& url) {
    // A local file is shown as a plain path, and any other address in its readable display form.
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    return QWidget::tr("Nothing on this computer could open %1.\rOpen it by hand, or install a file manager "
                       "or web browser that the desktop knows.")
        .arg(shown);
}

bool OpenOrTell(QWidget* owner, const QUrl& url) {
    if (url.isValid() && QDesktopServices::openUrl(url)) return true;
    if (owner) OpenMessage(owner, CannotOpenMessage(url), MessageButtons::kOkOnly);
    return false;
}

}  // namespace lumetra::app
