#include "app/common/app_icon.h"

// The pictures compiled into the program live in a static library: register them before the first use.
static void InitAssets() {
    static const bool done = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    (void)done;
}

namespace lumetra::app {

QIcon AppIcon() {
    InitAssets();
    return QIcon(QStringLiteral(":/lumetra/lumetra-studio.svg"));
}

}  // namespace lumetra::app
