#pragma once
// What the photo list's commands open: the full-screen viewer over the list, the EXIF window and the four
// turns of a source photo. PhotoActions owns the viewer and runs the commands; the list's window tells it
// what the user asked for and is told, through the hooks, what became of the list.

#include <QAbstractItemModel>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/photos/photo_viewer.h"
#include "core/batch/photo_list.h"
#include "core/source_edit/rotate_source.h"
#include "core/source_edit/rotation.h"

namespace lumetra::app {

class PhotoActions : public QObject {
    Q_OBJECT
public:
    // `window` owns the message and EXIF windows; the viewer is laid over `list_area`.
    PhotoActions(const batch::PhotoList& list, QWidget* window, QWidget* list_area);

    PhotoViewer* viewer() const { return viewer_; }

    // Filled in by the list's window.
    std::function<void(batch::PhotoId)> refreshPhoto;                  // the file changed: read its entry again
    std::function<void(const std::vector<batch::PhotoId>&)> removePhotos;  // take photos out of the list
    std::function<void(batch::PhotoId)> selectPhoto;                   // make a photo the current one
    // What a turn does with a JPEG that cannot be turned without loss (the settings' choice).
    std::function<source_edit::RotateOptions()> rotateOptions;

    // Turns or mirrors the photo's file on the worker; then its entry is read again and the viewer, when
    // it shows the photo, reads it again. A refusal shows the engine's message and changes nothing; a JPEG
    // that had to be encoded again is reported too. (Not a
    // slot: the window that sends the request declares the turn's meta type.)
    void transformPhoto(batch::PhotoId id, source_edit::Transform turn);

public slots:
    void showViewer(batch::PhotoId id);
    void showExif(const QString& path);
    // To be called after the list changed (photos removed, list cleared or sorted).
    void listChanged();

signals:
    // The right button was released on the viewer's picture: the list's context menu, for this photo.
    void contextMenuRequested(batch::PhotoId id, const QPoint& global_position);
    // A turn or an EXIF write finished (ok) or was refused, for tests and status lines.
    void transformFinished(batch::PhotoId id, bool ok);
    void exifWritten(batch::PhotoId id);

private:
    std::optional<batch::PhotoId> idOf(const QString& path) const;

    const batch::PhotoList& list_;
    QPointer<QWidget> window_;
    PhotoViewer* viewer_;
};

// Wires a main window that offers photoList(), refreshPhoto(id), removePhotos(ids), selectPhoto(id) and
// the signals viewerRequested(id), transformRequested(id, turn) and exifRequested(path) to the commands.
// When the window also has a photoModel() (an item model of the list), the viewer follows the list's
// changes through it; when it has a photoMenu(), that menu opens on the viewer's picture; when it has
// setViewerFullScreen(on), it is told when the viewer opens and closes. `list_area` is
// the widget the viewer covers. The actions live as long as the window.
template <class Window>
PhotoActions* AttachPhotoActions(Window& window, QWidget* list_area) {
    auto* actions = new PhotoActions(window.photoList(), &window, list_area);
    actions->refreshPhoto = [&window](batch::PhotoId id) { window.refreshPhoto(id); };
    actions->removePhotos = [&window](const std::vector<batch::PhotoId>& ids) { window.removePhotos(ids); };
    actions->selectPhoto = [&window](batch::PhotoId id) { window.selectPhoto(id); };
    QObject::connect(&window, &Window::viewerRequested, actions, &PhotoActions::showViewer);
    QObject::connect(&window, &Window::transformRequested, actions, &PhotoActions::transformPhoto);
    QObject::connect(&window, &Window::exifRequested, actions, &PhotoActions::showExif);
    if constexpr (requires { window.photoModel(); }) {
        const QAbstractItemModel& model = window.photoModel();
        const auto follow = [actions] { actions->listChanged(); };
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, actions, follow);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, actions, follow);
        QObject::connect(&model, &QAbstractItemModel::modelReset, actions, follow);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, actions, follow);
    }
    if constexpr (requires { window.setViewerFullScreen(true); }) {
        QObject::connect(actions->viewer(), &PhotoViewer::openingChanged, &window,
                         [&window](bool open) { window.setViewerFullScreen(open); });
    }
    if constexpr (requires { window.photoMenu(); }) {
        QObject::connect(actions, &PhotoActions::contextMenuRequested, &window,
                         [&window](batch::PhotoId id, const QPoint& position) {
                             window.selectPhoto(id);
                             window.photoMenu()->popup(position);
                         });
    }
    return actions;
}

}  // namespace lumetra::app
