#pragma once
// The main window: the top bar (EXIF, Check update, Option, Help Center, Menu), the photo grid with its
// status line and the bottom bar (Add Files, Add Folder, Clear, Next). It holds the program's one photo
// list; other windows refer to its photos by id.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/common/transform_meta_type.h"
#include "core/batch/photo_list.h"

class QActionGroup;
class QLabel;
class QSlider;
class QMenu;
class QStackedWidget;

namespace lumetra::app {

struct AppContext;
class PictureButton;
class PhotoAdder;
class PhotoListModel;
class ProgressWindow;
class SettingsWindow;
class ThumbnailGrid;
class UpdateChecker;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The program's one photo list, its model and its grid.
    batch::PhotoList& photoList();
    PhotoListModel& photoModel() { return *model_; }
    ThumbnailGrid* photoGrid() const { return grid_; }
    PhotoAdder* photoAdder() const { return adder_; }
    // The paths of the photos in list order, and the selected photo's row (-1: none).
    QStringList photos() const;
    int currentPhoto() const;
    std::optional<batch::PhotoId> currentPhotoId() const;
    void selectPhoto(batch::PhotoId id);
    // The context menu of the list.
    QMenu* photoMenu() const { return photo_menu_; }
    SettingsWindow* settingsWindow() const { return settings_; }
    UpdateChecker* updateChecker() const { return updates_; }

    // Puts back the photo list of the last session (paths that are gone are reported as skipped).
    void restorePhotoList();
    // Keeps the photo list and the window's place and size for the next session.
    void saveSession();
    // The viewer opened (the window goes to full screen with its bars hidden) or closed (back as it was).
    void setViewerFullScreen(bool on);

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
    // Takes photos out of the list (an add in progress is stopped first); the photo after the last one
    // taken out, or the new last photo, becomes the current one.
    void removePhotos(const std::vector<lumetra::batch::PhotoId>& ids);
    void removeCurrentPhoto();
    // Re-reads one photo (its entry now, its thumbnail on a reader), after its file was rewritten.
    void refreshPhoto(lumetra::batch::PhotoId id);
    // Re-reads every photo on workers.
    void refreshAll();
    void sortBy(lumetra::batch::SortKey key);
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
    // The full-screen viewer is asked for a photo (double click, the cell's button, "Full Screen", F11).
    void viewerRequested(lumetra::batch::PhotoId id);
    // A photo's file is to be turned or mirrored ("Rotate CW" is clockwise).
    void transformRequested(lumetra::batch::PhotoId id, lumetra::source_edit::Transform transform);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PictureButton* makeBarButton(const char* name, QSize size, const QString& caption, const QString& hint);
    void buildPhotoMenu();
    void buildMenuBar();
    void updatePhotoArea();
    void addingStarted();
    void addingProgress(int done, int total);
    void addingFinished();
    void showSkippedFiles();
    void currentChanged();
    void requestExif();

    AppContext& context_;
    bool shown_once_ = false;
    bool placed_from_settings_ = false;  // the last session's place and size were restored
    PhotoListModel* model_;
    ThumbnailGrid* grid_;
    PhotoAdder* adder_;
    QPointer<ProgressWindow> progress_;  // the window of a big add, while it is open
    QMenu* photo_menu_ = nullptr;
    QMenu* sort_menu_ = nullptr;
    QActionGroup* sort_group_ = nullptr;
    QLabel* skipped_label_;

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
    QSlider* thumbnail_slider_;
    QWidget* status_line_;
    QWidget* top_bar_;
    QWidget* bottom_bar_;
    bool viewer_full_screen_ = false;
    QByteArray geometry_before_viewer_;
    SettingsWindow* settings_;
    UpdateChecker* updates_;
};

}  // namespace lumetra::app

