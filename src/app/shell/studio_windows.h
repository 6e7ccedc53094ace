#pragma once
// How the program's windows meet: the main window's list opens the editor (Next), the editor's Run opens the
// batch window, and the editor's turn buttons rewrite the photo through the same worker as the list's menu.
// A design given on the command line or handed over by a later start opens in the editor.

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace lumetra::app {

struct AppContext;
class EditorWindow;
class MainWindow;
class PhotoActions;

class StudioWindows : public QObject {
    Q_OBJECT
public:
    StudioWindows(AppContext& context, MainWindow& window);
    ~StudioWindows() override;

    EditorWindow* editor() const { return editor_.get(); }
    PhotoActions* photoActions() const { return actions_; }

public slots:
    // Paths from the command line or a later start: designs (.wtl) go to the editor, the rest to the list.
    void takePaths(const QByteArrayList& paths);
    // The main window has appeared: a design given together with photos opens in the editor once they are in.
    void mainWindowShown();
    void openEditor();

private:
    void openPendingDesign();

    AppContext& context_;
    MainWindow& window_;
    PhotoActions* actions_;
    std::unique_ptr<EditorWindow> editor_;
    QString pending_design_;
};

}  // namespace lumetra::app
