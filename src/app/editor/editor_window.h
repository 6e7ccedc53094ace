#pragma once
// The watermark editor: the layer list with its buttons, the six property panels and their switches, the
// preview canvas with the photo strip and the navigation buttons under it. The editor owns the live layer
// stack and its undo history; panels edit through the LayerPanel contract, and every change of the stack
// is an undo step. The preview is composed on a worker from a copy of the stack.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <QUndoStack>
#include <array>
#include <functional>
#include <optional>

#include "app/controls/button_pictures.h"
#include "app/editor/panel_set.h"
#include "app/editor/preview_composer.h"
#include "app/common/background_read.h"
#include "app/editor/design_files.h"
#include "app/common/transform_meta_type.h"
#include "core/batch/photo_list.h"
#include "core/layers/layer_list.h"

class QAbstractButton;
class QTabBar;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace lumetra::app {

struct AppContext;
class Autosave;
class DesignImport;
class FullScreenView;
class LayerListModel;
class PhotoStrip;
class PreviewCanvas;

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    using PanelFactory = std::function<PanelSet(QWidget* parent)>;

    // `photos` must outlive the window. `makePanels` builds the six panels (MakePanelSet when empty).
    EditorWindow(AppContext& context, const batch::PhotoList& photos, batch::PhotoId start,
                 QWidget* parent = nullptr, PanelFactory makePanels = {});
    ~EditorWindow() override;

    const layers::LayerList& stack() const { return stack_; }
    QUndoStack& undoStack() { return undo_; }
    batch::PhotoId currentPhoto() const { return current_; }
    int activePanel() const { return active_; }
    int selectedRow() const;
    PreviewCanvas* canvas() const { return canvas_; }
    LayerListModel* layerModel() const { return model_; }
    const PanelSet& panels() const { return panels_; }
    // The last composition (for the window's tests and the benchmark).
    const ComposeResult& lastComposition() const { return last_; }
    int compositions() const { return compositions_; }

    // The settings option that reduces large photos for the preview.
    void setReducePreviews(bool on);

public slots:
    // Show photo `id` (from the list); a photo not in the list is ignored.
    void showPhoto(lumetra::batch::PhotoId id);
    // The photo's file changed on disk (turned): read it again.
    void photoFileChanged(lumetra::batch::PhotoId id);
    // The photo list changed (photos added or removed in the main window).
    void photosChanged();
    void switchPanel(int kind);
    void addTextLayer();
    void addImageLayer();
    void deleteSelected();
    void moveSelected(int step);
    void toggleVisible(int row);
    void selectRow(int row, bool showPanel);
    // Writes the stack to `path`, asking before replacing a file. Used by the Export dialog.
    void exportDesign(const QString& path);
    // Reads the design in `path` on a worker; its layers replace the stack (one undo step) when the whole file
    // was good. A bad file leaves the stack as it was.
    void importDesign(const QString& path);
    DesignImport& designImport() const { return *designImport_; }
    // The layers kept from the last visit are still being read.
    bool restoringKeptLayers() const { return keptRead_.pending(); }
    // Offers the copy left by a crash, when there is one.
    void offerAutosave();
    void openFullScreen();
    void requestCompose();

signals:
    // The Run button, with photos and at least one layer.
    void runRequested();
    void transformRequested(lumetra::batch::PhotoId id, lumetra::source_edit::Transform transform);
    void photoChanged(lumetra::batch::PhotoId id);
    // The editor closed and hid itself (the main window comes back).
    void closed();
    // A composition arrived and the canvas shows it.
    void previewShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeButton(const char* name, const QString& hint, GlyphPainter icon, const QString& text = {});
    void buildLayout();
    void panelEdited(LayerPanel* panel);
    void panelAddRequested(LayerPanel* panel);
    void addLayer(std::unique_ptr<layers::Layer> layer);
    void stackChanged();
    void updateButtons();
    void loadSelectedIntoPanel();
    void composed(const ComposeResult& result);
    void updateCanvasMode();
    void askToClose();
    void finishClose();
    // The layers kept at the end of an earlier visit become the stack (no undo step).
    void restoreKeptLayers();
    void chooseExportFile();
    void chooseImportFile();
    void run();
    const void* editControl() const;

    AppContext& context_;
    const batch::PhotoList& photos_;
    batch::PhotoId current_ = 0;
    layers::LayerList stack_;
    LayerListModel* model_;
    QUndoStack undo_;
    PanelSet panels_;
    int active_ = layers::kTextLayer;
    uint64_t revision_ = 1;
    bool pointer_down_ = false;
    uint64_t drag_token_ = 0;
    bool reload_photo_ = true;
    bool reduce_previews_ = true;
    bool photo_told_ = false;  // the panels know the current photo's size
    bool closing_ = false;     // the close was answered: hide without asking again
    int compositions_ = 0;
    ComposeResult last_;

    PreviewComposer composer_;
    QTimer* compose_timer_;
    QElapsedTimer frame_clock_;  // since the last composition was asked of the worker
    Autosave* autosave_;
    DesignImport* designImport_;
    // The layers kept from the last visit, read on a worker when the editor opens.
    LatestRead<DesignRead> keptRead_{this};

    QListView* list_;
    QLabel* pending_label_;  // the panel's settings are previewed, not yet a layer
    // After Discard no panel previews its settings until the user turns to it again (its tab or a change).
    std::array<bool, 6> draft_discarded_{};
    QStackedWidget* panel_area_;
    QTabBar* tabs_;
    PreviewCanvas* canvas_;
    PhotoStrip* strip_;
    QLabel* status_;
    QToolButton *add_text_, *add_image_, *delete_, *up_, *down_, *export_, *import_, *run_, *back_;
    QToolButton *previous_, *next_, *rotate_left_, *rotate_right_, *flip_vertical_, *flip_horizontal_,
        *full_screen_;
    QPointer<FullScreenView> full_screen_view_;
};

}  // namespace lumetra::app
