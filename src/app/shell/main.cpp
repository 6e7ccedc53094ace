// lumetra-studio [FILE|FOLDER...]: the desktop program. One runs per user; a later start hands its files
// and folders to the running one and ends.

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "app/photos/photo_actions.h"
#include "app/photos/photo_list_model.h"
#include "app/shell/app_context.h"
#include "app/shell/app_icon.h"
#include "app/shell/main_window.h"
#include "app/shell/single_instance.h"
#include "app/shell/splash_window.h"
#include "core/platform/data_dir.h"
#include "core/platform/update_check.h"

int main(int argc, char** argv) {
    using namespace lumetra;
    QApplication::setApplicationName(QStringLiteral("lumetra-studio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumetra Studio"));
    QApplication::setApplicationVersion(QString::fromLatin1(platform::kProgramVersion.data(), int(platform::kProgramVersion.size())));
    QApplication::setDesktopFileName(QStringLiteral("com.fennicphoto.LumetraStudio"));
    // --version and --help answer without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lumetra-studio %.*s\n", int(platform::kProgramVersion.size()), platform::kProgramVersion.data());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: lumetra-studio [FILE|FOLDER...]\n"
                        "Opens the desktop program with the given photos and folders in its list;\n"
                        "when it is already running, hands them to the running program.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);  // takes Qt's own options (-platform, …) out of argv

    QByteArrayList paths;
    for (int i = 1; i < argc; ++i) {
        paths << QByteArray(argv[i]);  // as the system gave it: names that are not UTF-8 keep their bytes
    }

    app::SingleInstance instance;
    if (instance.HandOver(paths)) return 0;
    if (!instance.Listen() && instance.HandOver(paths)) return 0;

    QApplication::setWindowIcon(app::AppIcon());
    app::AppContext context(platform::DataDir());
    context.introPending = platform::TakeIntroPending(context.settings);

    app::MainWindow window(context);
    QObject::connect(&instance, &app::SingleInstance::pathsReceived, &window, &app::MainWindow::receivePaths);
    app::AttachPhotoActions(window, window.findChild<QWidget*>(QStringLiteral("photoArea")));
    if (!paths.isEmpty()) window.receivePaths(paths);

    // The start waits for the splash; the main window appears when it has faded out (or was clicked away).
    auto* splash = new app::SplashWindow;
    QObject::connect(splash, &app::SplashWindow::finished, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    splash->show();
    return app.exec();
}
