/*
 * Builds the program icon from an SVG in the compiled-in Qt resources.
 */
#include "app/shell/app_icon.h"

namespace lumetra::app {

QIcon AppIcon() {
    return QIcon(QStringLiteral(":/lumetra/lumetra-studio.svg"));
}

}  // namespace lumetra::app
