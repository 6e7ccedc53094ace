// lumetra-studio [FILE|FOLDER...]: the desktop program. One runs per user; a later start hands its files
// and folders to the running one and ends.

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "app/common/app_context.h"
#include "app/common/app_icon.h"
#include "app/photos/photo_adder.h"
#include "app/shell/main_window.h"
#include "app/startup/popup_accessibility.h"
#include "app/program/settings_window.h"
#include "app/startup/single_instance.h"
#include "app/startup/splash_window.h"
#include "app/shell/studio_windows.h"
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
            std::printf("Usage: lumetra-studio [DESIGN.wtl] [FILE|FOLDER...]\n"
                        "Opens the desktop program with the given photos and folders in its list, and a\n"
                        "watermark design (.wtl) in the editor; when it is already running, hands them to\n"
                        "the running program.\n");
            return 0;
        }
    }
    app::ListPopupMenusForScreenReaders();  // before the accessibility bridge first asks for the application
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
    app::StudioWindows windows(context, window);
    QObject::connect(&instance, &app::SingleInstance::pathsReceived, &windows, &app::StudioWindows::takePaths);
    if (!paths.isEmpty()) windows.takePaths(paths);
    // Photos given at the start replace the last session's list; otherwise it comes back.
    if (!window.photoAdder()->running()) window.restorePhotoList();

    // The start waits for the splash; the main window appears when it has faded out (or was clicked away).
    auto* splash = new app::SplashWindow;
    QObject::connect(splash, &app::SplashWindow::finished, &window, [&window, &windows] {
        window.show();
        window.raise();
        window.activateWindow();
        windows.mainWindowShown();
    });
    splash->show();
    return app.exec();
}
