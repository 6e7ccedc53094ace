#pragma once
#include <QIcon>

namespace lumetra::app {

// The program's icon (our own picture, also installed in the desktop's icon theme).
QIcon AppIcon();

}  // namespace lumetra::app
