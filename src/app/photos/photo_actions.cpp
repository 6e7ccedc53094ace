/*
 * Connects the photo list's viewer and EXIF window to callbacks the owner may set (selectPhoto,
 * removePhotos, rotateOptions, refreshPhoto), and checks each before calling, so an unset one is
 * skipped. After a successful turn or EXIF write it refreshes the photo, tells the viewer and
 * emits a signal.
 */
#include "app/photos/photo_actions.h"

#include <QWidget>

#include "app/photos/exif_window.h"
#include "app/photos/source_transform.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"

namespace lumetra::app {

// The actions are a child of the window, while the viewer is parented to the list area.
PhotoActions::PhotoActions(const batch::PhotoList& list, QWidget* window, QWidget* list_area)
    : QObject(window), list_(list), window_(window), viewer_(new PhotoViewer(list, list_area)) {
    connect(viewer_, &PhotoViewer::currentPhotoChanged, this, [this](batch::PhotoId id) {
        if (selectPhoto) selectPhoto(id);
    });
    connect(viewer_, &PhotoViewer::removeRequested, this, [this](batch::PhotoId id) {
        if (removePhotos) removePhotos({id});
    });
    connect(viewer_, &PhotoViewer::contextMenuRequested, this, &PhotoActions::contextMenuRequested);
}

// A linear scan with lexical path equality that returns the first match; a photo no longer listed
// gives nullopt.
std::optional<batch::PhotoId> PhotoActions::idOf(const QString& path) const {
    const std::filesystem::path wanted = ToPath(path);
    for (const batch::PhotoEntry& entry : list_.entries())
        if (entry.path == wanted) return entry.id;
    return std::nullopt;
}

void PhotoActions::showViewer(batch::PhotoId id) { viewer_->openPhoto(id); }

void PhotoActions::transformPhoto(batch::PhotoId id, source_edit::Transform turn) {
    const batch::PhotoEntry* entry = list_.Find(id);
    if (!entry) return;
    // Default rotate options are used when no callback is set.
    const source_edit::RotateOptions options = rotateOptions ? rotateOptions() : source_edit::RotateOptions{};
    TransformSource(this, ToQString(entry->path), turn, options, [this, id](bool ok, const QString& message) {
        if (!ok) {
            OpenMessage(window_, message, MessageButtons::kOkOnly);
        } else {
            if (refreshPhoto) refreshPhoto(id);
            viewer_->photoChanged(id);
            // A successful turn can still carry a message, shown after the refresh.
            if (!message.isEmpty()) OpenMessage(window_, message, MessageButtons::kOkOnly);
        }
        emit transformFinished(id, ok);
    });
}

void PhotoActions::showExif(const QString& path) {
    if (path.isEmpty()) return;
    ExifWindow* window = OpenExifWindow(window_, path);
    connect(window, &ExifWindow::written, this, [this](const QString& written) {
        // The written photo may have left the list while the window was open; then nothing is
        // refreshed or emitted.
        const auto id = idOf(written);
        if (!id) return;
        if (refreshPhoto) refreshPhoto(*id);
        viewer_->photoChanged(*id);  // an edited Orientation turns the picture
        emit exifWritten(*id);
    });
}

void PhotoActions::listChanged() { viewer_->syncWithList(); }

}  // namespace lumetra::app
