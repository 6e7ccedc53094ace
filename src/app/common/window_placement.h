#pragma once
#include <QWidget>

namespace lumetra::app {

// Places `window` centred on `owner` (on the screen when there is no owner), by their frame sizes.
void CentreOn(QWidget* window, const QWidget* owner);

}  // namespace lumetra::app
