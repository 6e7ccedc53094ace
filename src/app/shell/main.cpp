// lumetra-studio [FILE|FOLDER...]: the desktop program. One runs per user; a later start hands its files
// and folders to the running one and ends.

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "app/editor/design_files.h"
#include "app/editor/editor_window.h"
#include "app/shell/app_context.h"
#include "app/shell/app_icon.h"
#include "app/shell/main_window.h"
#include "app/shell/settings_window.h"
#include "app/shell/single_instance.h"
#include "app/shell/splash_window.h"
#include "core/platform/data_dir.h"
#include "core/batch/photo_list.h"
#include "core/platform/update_check.h"

#include <algorithm>
#include <memory>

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

    // The editor, made the first time Next is pressed. Its photo list follows the main window's photos.
    batch::PhotoList editorPhotos;
    std::unique_ptr<app::EditorWindow> editor;
    QString pendingDesign;  // a design given on the command line, opened with the editor
    auto syncPhotos = [&] {
        editorPhotos.Clear();
        for (const QString& path : window.photos()) editorPhotos.AddFile(app::ToPath(path));
    };
    auto openEditor = [&] {
        syncPhotos();
        const int index = std::clamp(window.currentPhoto(), 0, std::max(0, int(editorPhotos.size()) - 1));
        const batch::PhotoId start = editorPhotos.size() ? editorPhotos.entries()[size_t(index)].id : 0;
        if (!editor) {
            editor = std::make_unique<app::EditorWindow>(context, editorPhotos, start);
            QObject::connect(editor.get(), &app::EditorWindow::closed, &window, [&window] {
                window.show();
                window.raise();
                window.activateWindow();
            });
            editor->offerAutosave();
        } else {
            editor->photosChanged();
            editor->showPhoto(start);
        }
        if (window.settingsWindow()) editor->setReducePreviews(window.settingsWindow()->reducePreviews());
        window.hide();
        editor->show();
        editor->raise();
        editor->activateWindow();
        if (!pendingDesign.isEmpty()) {
            editor->importDesign(pendingDesign);
            pendingDesign.clear();
        }
    };
    QObject::connect(&window, &app::MainWindow::editorRequested, &window, openEditor);

    // Designs among the paths go to the editor; photos and folders to the main window.
    auto takePaths = [&](const QByteArrayList& given) {
        QByteArrayList photos;
        for (const QByteArray& path : given) {
            const QString name = QFile::decodeName(path);
            if (app::IsDesignFile(name))
                pendingDesign = name;
            else
                photos << path;
        }
        window.receivePaths(photos);
        if (!pendingDesign.isEmpty() && editor && editor->isVisible()) {
            editor->importDesign(pendingDesign);
            pendingDesign.clear();
        }
    };
    QObject::connect(&instance, &app::SingleInstance::pathsReceived, &window, takePaths);
    if (!paths.isEmpty()) takePaths(paths);

    // The start waits for the splash; the main window appears when it has faded out (or was clicked away).
    auto* splash = new app::SplashWindow;
    QObject::connect(splash, &app::SplashWindow::finished, &window, [&window, &pendingDesign] {
        window.show();
        window.raise();
        window.activateWindow();
        // A design given with photos opens straight in the editor.
        if (!pendingDesign.isEmpty() && !window.photos().isEmpty()) window.next();
    });
    splash->show();
    const int code = app.exec();
    editor.reset();  // before the photo list it refers to
    return code;
}
