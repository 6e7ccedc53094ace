/*
 * Centres a window on its owner's frame, or on the screen's available area when the owner is
 * missing or hidden.
 */
#include "app/common/window_placement.h"

#include <QScreen>

namespace lumetra::app {

void CentreOn(QWidget* window, const QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = window->screen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    // Each dimension takes the larger of frame size and client size.
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.left() + area.width() / 2 - size.width() / 2, area.top() + area.height() / 2 - size.height() / 2);
}

}  // namespace lumetra::app
