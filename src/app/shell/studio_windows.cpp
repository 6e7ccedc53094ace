#include "app/shell/studio_windows.h"

#include <QFile>

#include "app/batch/batch_window.h"
#include "app/gallery/gallery_dialog.h"
#include "app/editor/design_files.h"
#include "app/editor/editor_window.h"
#include "app/photos/photo_actions.h"
#include "app/photos/photo_adder.h"
#include "app/photos/photo_list_model.h"
#include "app/photos/source_transform.h"
#include "app/common/app_context.h"
#include "app/shell/main_window.h"
#include "app/program/settings_window.h"

namespace lumetra::app {

StudioWindows::StudioWindows(AppContext& context, MainWindow& window) : context_(context), window_(window) {
    // The panels open the gallery through the context: the gallery window is not theirs to include.
    context_.openGallery = OpenGallery;
    actions_ = AttachPhotoActions(window_, window_.findChild<QWidget*>(QStringLiteral("photoArea")));
    actions_->rotateOptions = [this] {
        int choice = 0;
        try {
            choice = context_.settings.JpegPartialBlocks();
        } catch (const std::exception&) {  // a value that is not a number: the default
        }
        return RotateOptionsOf(choice);
    };
    connect(&window_, &MainWindow::editorRequested, this, &StudioWindows::openEditor);
    // A turn asked for in the editor goes through the list's worker; the editor shows the new picture.
    connect(actions_, &PhotoActions::transformFinished, this, [this](batch::PhotoId id, bool ok) {
        if (ok && editor_) editor_->photoFileChanged(id);
    });
    // Photos handed over while the editor is open reach its strip.
    connect(&window_.photoModel(), &PhotoListModel::countChanged, this, [this] {
        if (editor_) editor_->photosChanged();
    });
}

// The editor refers to the main window's photo list; it goes first.
StudioWindows::~StudioWindows() {
    editor_.reset();
}

void StudioWindows::takePaths(const QByteArrayList& paths) {
    QByteArrayList photos;
    for (const QByteArray& path : paths) {
        const QString name = QFile::decodeName(path);
        if (IsDesignFile(name))
            pending_design_ = name;
        else
            photos << path;
    }
    if (!photos.isEmpty()) window_.receivePaths(photos);
    if (!pending_design_.isEmpty() && editor_ && editor_->isVisible()) openPendingDesign();
}

void StudioWindows::mainWindowShown() {
    if (pending_design_.isEmpty()) return;
    PhotoAdder* adder = window_.photoAdder();
    if (adder && adder->running()) {
        // The photos given with the design are still being read: open the editor when they are in.
        connect(
            adder, &PhotoAdder::finished, this,
            [this] {
                if (!pending_design_.isEmpty() && window_.photoList().size() > 0) window_.next();
            },
            Qt::SingleShotConnection);
        return;
    }
    if (window_.photoList().size() > 0) window_.next();
}

void StudioWindows::openEditor() {
    const batch::PhotoList& photos = window_.photoList();
    batch::PhotoId start = 0;
    if (auto current = window_.currentPhotoId())
        start = *current;
    else if (photos.size() > 0)
        start = photos.entries().front().id;
    if (!editor_) {
        editor_ = std::make_unique<EditorWindow>(context_, photos, start);
        connect(editor_.get(), &EditorWindow::closed, &window_, [this] {
            window_.show();
            window_.raise();
            window_.activateWindow();
        });
        connect(editor_.get(), &EditorWindow::runRequested, this, [this] {
            OpenBatchWindowFrom(editor_.get(), context_, window_.photoList(), editor_->stack());
        });
        connect(
            editor_.get(), &EditorWindow::transformRequested, this,
            [this](batch::PhotoId id, source_edit::Transform turn) { actions_->transformPhoto(id, turn); });
        editor_->offerAutosave();
    } else {
        editor_->photosChanged();
        editor_->showPhoto(start);
    }
    if (window_.settingsWindow()) editor_->setReducePreviews(window_.settingsWindow()->reducePreviews());
    window_.hide();
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
    openPendingDesign();
}

void StudioWindows::openPendingDesign() {
    if (pending_design_.isEmpty() || !editor_) return;
    const QString design = pending_design_;
    pending_design_.clear();
    editor_->importDesign(design);
}

}  // namespace lumetra::app
