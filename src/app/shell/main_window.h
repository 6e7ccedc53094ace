#pragma once
// The main window: the top bar (EXIF, Check update, Option, Help Center, Menu), the photo area and the
// bottom bar (Add Files, Add Folder, Clear, Next). Until the photo grid lands, the photos added or handed
// over by a later start are kept in a plain list of paths.

#include <QMainWindow>
#include <QStringList>

class QLabel;
class QMenu;
class QStackedWidget;

namespace lumetra::app {

struct AppContext;
class PictureButton;
class SettingsWindow;
class UpdateChecker;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    const QStringList& photos() const { return photos_; }
    int currentPhoto() const { return current_; }
    SettingsWindow* settingsWindow() const { return settings_; }
    UpdateChecker* updateChecker() const { return updates_; }

    // The file dialog's filter list of photo types.
    static QStringList PhotoFilters();

public slots:
    // Files and folders handed over by a later start: the window comes to the front and takes them.
    void receivePaths(const QByteArrayList& paths);
    // Adds files (a folder adds the files directly inside it), then enables Next and Clear.
    void addPaths(const QStringList& paths);
    void addFiles();
    void addFolder();
    void clearPhotos();
    void next();
    void checkForUpdate();
    void showSettings();
    void showHelp();
    void showAbout();

signals:
    // The editor is asked for (Next with photos in the list, after the introduction when it is due).
    void editorRequested();
    // The EXIF window is asked for the current photo.
    void exifRequested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PictureButton* makeBarButton(const char* name, QSize size, const QString& caption, const QString& hint);
    void updatePhotoArea();

    AppContext& context_;
    QStringList photos_;
    int current_ = -1;
    bool shown_once_ = false;

    PictureButton* exif_button_;
    PictureButton* update_button_;
    PictureButton* option_button_;
    PictureButton* help_button_;
    PictureButton* menu_button_;
    PictureButton* add_files_button_;
    PictureButton* add_folder_button_;
    PictureButton* clear_button_;
    PictureButton* next_button_;
    QMenu* info_menu_;
    QStackedWidget* photo_area_;
    QLabel* photo_count_;
    SettingsWindow* settings_;
    UpdateChecker* updates_;
};

}  // namespace lumetra::app
