/*
 * The editor window keeps the layer stack (stack_) behind a LayerListModel and changes it only by
 * pushing editor commands on undo_, from the panels, the layer list, its buttons and drags on the
 * canvas. Each change reaches stackChanged, which raises revision_, refreshes the buttons and
 * canvas mode, schedules the autosave and asks for a composition. requestCompose folds requests
 * into at most one ComposeRequest per 16 ms frame for composer_, and composed carries the result
 * back to the canvas, the row captions and the panels. Designs are read on workers (DesignImport,
 * keptRead_) and written with WriteDesignFile; on close the stack is kept in the data folder or
 * the kept file is removed.
 */
#include "app/editor/editor_window.h"

#include <algorithm>


#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <random>

#include "app/controls/glyph_icon.h"
#include "app/editor/design_files.h"
#include "app/editor/editor_commands.h"
#include "app/editor/editor_glyphs.h"
#include "app/editor/full_screen_view.h"
#include "app/editor/layer_list_model.h"
#include "app/editor/photo_strip.h"
#include "app/editor/preview_canvas.h"
#include "app/common/app_context.h"
#include "app/common/help_window.h"
#include "app/common/message_window.h"
#include "core/base/error.h"
#include "core/design/memory_logos.h"
#include "core/design/project_file.h"
#include "core/editor/layer_rows.h"
#include "core/editor/new_text_layer.h"

namespace lumetra::app {

namespace {

// The kinds panelAddRequested adds at most one of; addLayer itself does not check.
bool SingleOfItsKind(int kind) {
    return kind == layers::kFrameLayer || kind == layers::kCropLayer || kind == layers::kResizeLayer ||
           kind == layers::kNameLayer;
}

}  // namespace

EditorWindow::EditorWindow(AppContext& context, const batch::PhotoList& photos, batch::PhotoId start,
                           QWidget* parent, PanelFactory makePanels)
    : QMainWindow(parent), context_(context), photos_(photos), current_(start) {
    setObjectName(QStringLiteral("editorWindow"));
    setWindowTitle(tr("Watermark editor"));
    setAcceptDrops(true);
    // Room for a panel's controls beside a useful preview, within the screen the window opens on.
    QSize size(1160, 780);
    // On a screen whose free area is 800×600 the bound gives 752×564, and the floor below then
    // raises it to 960×640.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.94);
    resize(size.expandedTo(QSize(960, 640)));

    // The model wraps stack_ itself; it must exist before buildLayout hands it to the list.
    model_ = new LayerListModel(stack_, this);
    // A caller may supply its own panels; otherwise the set is built from the context and the
    // photos.
    panels_ = makePanels ? makePanels(this) : MakePanelSet(context, photos, this);
    compose_timer_ = new QTimer(this);
    compose_timer_->setSingleShot(true);
    // requestCompose sets its own interval on every start, so this zero is only the starting
    // value.
    compose_timer_->setInterval(0);
    connect(compose_timer_, &QTimer::timeout, this, [this] {
        // The request is built when the timer fires, so it carries the newest state of every
        // field.
        const batch::PhotoEntry* photo = photos_.Find(current_);
        if (!photo) return;
        // requestCompose measures the next frame from this restart.
        frame_clock_.start();
        ComposeRequest r;
        r.stackRevision = revision_;
        r.photo = photo->path;
        // The reload flag is used up by the first request that carries it.
        r.reloadPhoto = reload_photo_;
        reload_photo_ = false;
        r.reducePreview = reduce_previews_;
        r.facts = photo->Facts();
        // A clone, so later edits in the window cannot change what the composer works on.
        r.stack = stack_.Clone();
        // The shown panel's settings are previewed while no layer of its kind exists.
        if (active_ != layers::kCropLayer && active_ != layers::kNameLayer && !draft_discarded_[size_t(active_)] &&
            model_->countOf(layers::LayerKind(active_)) == 0) {
            // A panel may have nothing to preview, in which case no pending layer is sent.
            if (auto pending = panels_[active_]->pendingLayer())
                r.pending[layers::LayerKind(active_)] = std::move(pending);
        }
        r.cropPreview = active_ == layers::kCropLayer && panels_.crop.available() && panels_.crop.previewOn();
        r.pointerDown = pointer_down_;
        // The result comes back later through the composed signal connected below.
        composer_.request(std::move(r));
    });
    connect(&composer_, &PreviewComposer::composed, this, &EditorWindow::composed);

    // The getter returns stack_ itself, read when the save runs.
    autosave_ = new Autosave(
        Autosave::FileIn(context.dataDir), [this]() -> const layers::LayerList& { return stack_; }, this);
    designImport_ = new DesignImport(this);

    buildLayout();

    connect(model_, &LayerListModel::stackChanged, this, &EditorWindow::stackChanged);
    // Selections asked for by commands do not switch the shown panel.
    connect(model_, &LayerListModel::selectionRequested, this, [this](int row) { selectRow(row, false); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { loadSelectedIntoPanel(); });
    for (LayerPanel* panel : panels_.panels) {
        connect(panel, &LayerPanel::edited, this, [this, panel] {
            // Any edit in a panel brings back its pending preview after a Discard.
            draft_discarded_[size_t(panel->kind())] = false;
            panelEdited(panel);
        });
        connect(panel, &LayerPanel::addRequested, this, [this, panel] { panelAddRequested(panel); });
    }
    connect(canvas_, &PreviewCanvas::pointerPressed, this, [this] {
        pointer_down_ = true;
        // Each press gets a new token, so editControl gives every drag its own merge key.
        ++drag_token_;
    });
    connect(canvas_, &PreviewCanvas::pointerReleased, this, [this] {
        pointer_down_ = false;
        requestCompose();  // one full-quality composition after the quick ones of the drag
    });
    connect(canvas_, &PreviewCanvas::watermarkDragged, this, [this](double dx, double dy) {
        LayerPanel* panel = panels_[active_];
        if (!panel->movable()) return;
        // A layer with no position yet starts from the centre, 0.5 by 0.5, and the drag's offsets
        // are added to it.
        const QPointF at = panel->position().value_or(QPointF(0.5, 0.5));
        panel->setPosition(at + QPointF(dx, dy));
    });
    connect(canvas_, &PreviewCanvas::fullScreenRequested, this, &EditorWindow::openFullScreen);
    connect(strip_, &PhotoStrip::photoChosen, this, [this](batch::PhotoId id) {
        canvas_->setFitMode();
        showPhoto(id);
    });
    connect(strip_, &PhotoStrip::fullScreenRequested, this, &EditorWindow::openFullScreen);

    auto* undoAction = undo_.createUndoAction(this, tr("Undo"));
    undoAction->setShortcuts({QKeySequence::Undo});
    // Window-wide, so undo and redo work from any control in the editor.
    undoAction->setShortcutContext(Qt::WindowShortcut);
    auto* redoAction = undo_.createRedoAction(this, tr("Redo"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoAction->setShortcutContext(Qt::WindowShortcut);
    addAction(undoAction);
    addAction(redoAction);
    auto* fullScreenAction = new QAction(tr("Full screen"), this);
    fullScreenAction->setShortcut(Qt::Key_F11);
    connect(fullScreenAction, &QAction::triggered, this, &EditorWindow::openFullScreen);
    addAction(fullScreenAction);
    auto* helpAction = new QAction(tr("Help"), this);
    helpAction->setShortcut(Qt::Key_F1);
    connect(helpAction, &QAction::triggered, this, [this] {
        // The guide opens on the page of the panel in front (panels in layer-kind order).
        static const char* const kPanelPages[] = {"text-watermark", "image-watermark", "frame",
                                                  "crop",           "resize",          "rename"};
        // active_ is a layer kind from 0 to 5; the clamp keeps the index inside the six pages.
        HelpWindow help(context_, this, QString::fromLatin1(kPanelPages[std::clamp(active_, 0, 5)]));
        help.exec();
    });
    addAction(helpAction);

    strip_->setPhotos(&photos_);
    strip_->setCurrent(current_);
    // Showing the text panel first also selects the last text layer, if there is one.
    switchPanel(layers::kTextLayer);
    // A copy left by a crash is newer than the kept layers: offerAutosave offers it first.
    if (!autosave_->leftOver()) restoreKeptLayers();
    updateButtons();
    requestCompose();
}

void EditorWindow::restoreKeptLayers() {
    const std::filesystem::path file = KeptDesignFileIn(context_.dataDir);
    std::error_code ec;
    // No kept file means nothing to restore; an error from the check counts the same.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    const QString path = ToQString(file);
    // Read on a worker like any design, logos and all; the window opens at once.
    keptRead_.start(
        [path] {
            DesignRead read;
            read.stack = ReadDesignFile(path, &read.warnings);
            return read;
        },
        [this](DesignRead& read) {
            // Layers made before these arrived are the user's new start; the kept file stays until the close
            // question decides about them.
            if (!stack_.empty()) return;
            // Set on the model directly, not through undo_, so the restored layers are not an undo
            // step.
            model_->replaceStack(std::move(read.stack));
            if (model_->count() > 0) selectRow(model_->count() - 1, true);
            updateButtons();
            requestCompose();
            if (!read.warnings.isEmpty())
                OpenMessage(this, read.warnings.join(QLatin1Char('\r')), MessageButtons::kOkOnly);
        },
        [this](const QString& error) {
            status_->setText(tr("The layers kept from the last visit cannot be read: %1").arg(error));
        });
}

EditorWindow::~EditorWindow() {
    // A clean end: the crash copy is no longer needed.
    autosave_->discard();
}

void EditorWindow::setReducePreviews(bool on) {
    if (on == reduce_previews_) return;
    reduce_previews_ = on;
    // The reduced and the full photo are different pictures, so it has to be loaded again.
    reload_photo_ = true;
    requestCompose();
}

QToolButton* EditorWindow::makeButton(const char* name, const QString& hint, GlyphPainter icon,
                                      const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(text.isEmpty() ? hint : text);
    b->setFocusPolicy(Qt::StrongFocus);
    // With words the button shows only them; otherwise the icon, with the hint kept as its text,
    // which the icon-only style does not draw.
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        b->setIcon(GlyphIcon(std::move(icon)));
        b->setText(hint);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return b;
}

void EditorWindow::buildLayout() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* root = new QHBoxLayout(central);

    // Left: canvas, navigation, strip.
    auto* left = new QVBoxLayout;
    canvas_ = new PreviewCanvas(this);
    left->addWidget(canvas_, 1);
    auto* nav = new QHBoxLayout;
    previous_ = makeButton("previousButton", tr("Previous"), editor_glyphs::Left);
    next_ = makeButton("nextButton", tr("Next"), editor_glyphs::Right);
    rotate_left_ = makeButton("rotateLeftButton", tr("Rotate left 90°"), editor_glyphs::RotateLeft);
    rotate_right_ = makeButton("rotateRightButton", tr("Rotate right 90°"), editor_glyphs::RotateRight);
    flip_vertical_ = makeButton("flipVerticalButton", tr("Flip vertical"), editor_glyphs::FlipVertical);
    flip_horizontal_ = makeButton("flipHorizontalButton", tr("Flip horizontal"), editor_glyphs::FlipHorizontal);
    full_screen_ = makeButton("fullScreenButton", tr("Full screen"), editor_glyphs::FullScreen);
    for (QToolButton* b :
         {previous_, next_, rotate_left_, rotate_right_, flip_vertical_, flip_horizontal_, full_screen_})
        nav->addWidget(b);
    // The zoom of the preview, and the two ways to set it.
    auto* zoom = new QLabel(this);
    zoom->setObjectName(QStringLiteral("zoomLabel"));
    // Fixed to the width of a wide reading so the buttons beside it do not shift as the zoom
    // changes.
    zoom->setMinimumWidth(zoom->fontMetrics().horizontalAdvance(QStringLiteral("Zoom 1000 %")));
    auto* fit = new QToolButton(this);
    fit->setObjectName(QStringLiteral("zoomFitButton"));
    fit->setText(tr("Fit"));
    fit->setToolTip(tr("Fit the preview to the window"));
    auto* actual = new QToolButton(this);
    actual->setObjectName(QStringLiteral("zoomActualButton"));
    actual->setText(tr("100 %"));
    actual->setAccessibleName(tr("100 %"));
    actual->setToolTip(tr("Show the preview's pixels one to one (Full screen shows the output's own pixels)"));
    nav->addSpacing(8);
    nav->addWidget(zoom);
    nav->addWidget(fit);
    nav->addWidget(actual);
    connect(fit, &QToolButton::clicked, canvas_, &PreviewCanvas::setFitMode);
    connect(actual, &QToolButton::clicked, canvas_, &PreviewCanvas::setTrueSize);
    connect(canvas_, &PreviewCanvas::zoomChanged, zoom, [zoom](int percent) {
        // A zero or negative percent clears the label.
        zoom->setText(percent > 0 ? tr("Zoom %1 %").arg(percent) : QString());
        zoom->setAccessibleName(zoom->text());
    });
    nav->addStretch();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("editorStatus"));
    nav->addWidget(status_);
    left->addLayout(nav);
    strip_ = new PhotoStrip(this);
    left->addWidget(strip_);
    root->addLayout(left, 1);

    // Right: panel switches, the shown panel, the layer list and its buttons.
    auto* right = new QVBoxLayout;
    // The panels' tab bar: a real tab list for screen readers; the arrow keys move between the tabs.
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("panelTabs"));
    tabs_->setAccessibleName(tr("Layer kinds"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    tabs_->setUsesScrollButtons(false);
    tabs_->setFocusPolicy(Qt::StrongFocus);
    const QString captions[] = {tr("Text"), tr("Image"), tr("Frame"), tr("Crop"), tr("Resize"), tr("Rename")};
    const QString hints[] = {tr("Text watermarks"),        tr("Logo and picture watermarks"),
                             tr("A frame around the photo"), tr("Cut the photo to a box"),
                             tr("Change the photo's size"), tr("Name the written files")};
    // The tab index is used as the layer kind throughout the window, so these captions follow the
    // kinds' order.
    for (int k = 0; k < 6; ++k) {
        tabs_->addTab(captions[k]);
        tabs_->setTabToolTip(k, hints[k]);
    }
    connect(tabs_, &QTabBar::currentChanged, this, [this](int kind) {
        // Only the user changes the tab here: switchPanel moves it with its signals blocked.
        if (kind >= 0 && kind < 6) draft_discarded_[size_t(kind)] = false;
        switchPanel(kind);
    });
    right->addWidget(tabs_);

    // The shown panel over the layer list, with a handle between them: a panel has more controls than a
    // small window shows at once, and the list needs room only for the layers there are.
    auto* panelSplitter = new QSplitter(Qt::Vertical, this);
    panelSplitter->setObjectName(QStringLiteral("panelSplitter"));
    panelSplitter->setChildrenCollapsible(false);
    panel_area_ = new QStackedWidget(panelSplitter);
    panel_area_->setObjectName(QStringLiteral("panelArea"));
    panel_area_->setMinimumSize(300, 260);
    for (LayerPanel* panel : panels_.panels) panel_area_->addWidget(panel);
    auto* listPane = new QWidget(panelSplitter);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* listLabel = new QLabel(tr("Layers"), listPane);
    listColumn->addWidget(listLabel);
    list_ = new QListView(listPane);
    list_->setObjectName(QStringLiteral("layerList"));
    list_->setAccessibleName(tr("Layers"));
    list_->setModel(model_);
    list_->setItemDelegate(new LayerRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    list_->setMinimumWidth(200);
    // Tall enough for kLayerRowsShown rows plus the frame above and below.
    list_->setMinimumHeight(editor::kLayerRowsShown * editor::kLayerRowHeight + 2 * list_->frameWidth());
    // The viewport filter handles the eye and delete zones of a row and the cursor over them.
    list_->viewport()->installEventFilter(this);
    list_->viewport()->setMouseTracking(true);
    listLabel->setBuddy(list_);
    auto* deleteKey = new QAction(tr("Delete"), list_);
    deleteKey->setShortcut(QKeySequence::Delete);
    // Only while the list has focus, so Delete typed in a panel's field does not remove a layer.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, this, &EditorWindow::deleteSelected);
    list_->addAction(deleteKey);
    // While the shown panel's settings are previewed without a layer, a row says so above the list.
    pending_label_ = new QLabel(listPane);
    pending_label_->setObjectName(QStringLiteral("pendingLayerLabel"));
    pending_label_->setWordWrap(true);
    pending_label_->setStyleSheet(QStringLiteral(
        "QLabel { border: 1px dashed palette(highlight); border-radius: 3px; padding: 4px 6px; font-style: italic; }"));
    // Hidden until a composition reports a pending preview.
    pending_label_->hide();
    listColumn->addWidget(pending_label_);
    listColumn->addWidget(list_);
    panelSplitter->addWidget(panel_area_);
    panelSplitter->addWidget(listPane);
    // The panel takes what the window gives beyond the list's three rows; the handle moves the line.
    panelSplitter->setStretchFactor(0, 1);
    panelSplitter->setStretchFactor(1, 0);
    // The list pane does not grow past its size hint, so the panel takes the rest.
    listPane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    listPane->setMaximumHeight(QWIDGETSIZE_MAX);
    right->addWidget(panelSplitter, 1);

    auto* listButtons = new QHBoxLayout;
    add_text_ = makeButton("addTextLayerButton", tr("Add New Text Layer"), editor_glyphs::AddText);
    add_image_ =
        makeButton("addImageLayerButton", tr("Add New Image Layer"), editor_glyphs::AddImage);
    delete_ = makeButton("deleteLayerButton", tr("Delete"), editor_glyphs::Delete);
    up_ = makeButton("moveUpButton", tr("Move up"), editor_glyphs::Up);
    down_ = makeButton("moveDownButton", tr("Move down"), editor_glyphs::Down);
    export_ = makeButton("exportProjectButton", tr("Export project"), editor_glyphs::Save);
    import_ = makeButton("importProjectButton", tr("Import project"), editor_glyphs::Open);
    for (QToolButton* b : {add_text_, add_image_, delete_, up_, down_, export_, import_})
        listButtons->addWidget(b);
    listButtons->addStretch();
    right->addLayout(listButtons);

    auto* bottom = new QHBoxLayout;
    // Back and Run show words, so no glyph is passed.
    back_ = makeButton("backButton", tr("Back"), {}, tr("Back"));
    run_ = makeButton("runButton", tr("Run"), {}, tr("Run"));
    bottom->addStretch();
    bottom->addWidget(back_);
    bottom->addWidget(run_);
    right->addLayout(bottom);
    root->addLayout(right);

    connect(add_text_, &QToolButton::clicked, this, &EditorWindow::addTextLayer);
    connect(add_image_, &QToolButton::clicked, this, &EditorWindow::addImageLayer);
    connect(delete_, &QToolButton::clicked, this, &EditorWindow::deleteSelected);
    connect(up_, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { moveSelected(+1); });
    connect(export_, &QToolButton::clicked, this, &EditorWindow::chooseExportFile);
    connect(import_, &QToolButton::clicked, this, &EditorWindow::chooseImportFile);
    connect(run_, &QToolButton::clicked, this, &EditorWindow::run);
    // Back goes through close(), and so through closeEvent's question.
    connect(back_, &QToolButton::clicked, this, &EditorWindow::close);
    connect(full_screen_, &QToolButton::clicked, this, [this] {
        openFullScreen();
        // Opened by the button, the view's closing press must not reach the canvas.
        canvas_->skipNextPress();
    });
    auto step = [this](int delta) {
        const auto index = photos_.IndexOf(current_);
        if (!index) return;
        // long keeps -1 representable; with five photos at index 4, a step of +1 gives 5 and is
        // ignored.
        const long next = long(*index) + delta;
        if (next < 0 || next >= long(photos_.size())) return;  // no wrap
        showPhoto(photos_.entries()[size_t(next)].id);
    };
    connect(previous_, &QToolButton::clicked, this, [step] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [step] { step(+1); });
    auto transform = [this](source_edit::Transform t) {
        // The window only emits the request for the current photo; nothing is changed here.
        if (photos_.Find(current_)) emit transformRequested(current_, t);
    };
    connect(rotate_left_, &QToolButton::clicked, this,
            [transform] { transform(source_edit::Transform::RotateCounterClockwise); });
    connect(rotate_right_, &QToolButton::clicked, this,
            [transform] { transform(source_edit::Transform::RotateClockwise); });
    connect(flip_vertical_, &QToolButton::clicked, this,
            [transform] { transform(source_edit::Transform::FlipVertical); });
    connect(flip_horizontal_, &QToolButton::clicked, this,
            [transform] { transform(source_edit::Transform::FlipHorizontal); });
}

int EditorWindow::selectedRow() const {
    const QModelIndex i = list_->currentIndex();
    // -1 when no row is current.
    return i.isValid() ? i.row() : -1;
}

// ----- photos -----

void EditorWindow::showPhoto(batch::PhotoId id) {
    // An unknown photo, or the one already shown, changes nothing, so choosing it again does not
    // reload it.
    if (!photos_.Find(id)) return;
    if (id == current_) return;
    current_ = id;
    reload_photo_ = true;
    // The panels are told about the new photo after its first composition.
    photo_told_ = false;
    strip_->setCurrent(id);
    updateButtons();
    emit photoChanged(id);
    requestCompose();
}

void EditorWindow::photoFileChanged(batch::PhotoId id) {
    // Every changed photo gets a new strip picture; only the current one is composed again.
    strip_->refreshPicture(id);
    if (id != current_) return;
    reload_photo_ = true;
    photo_told_ = false;
    requestCompose();
}

void EditorWindow::photosChanged() {
    strip_->setPhotos(&photos_);
    if (panels_.photoListChanged) panels_.photoListChanged();
    // When the current photo has left the list, the first one is shown; with an empty list the id
    // stays as it was.
    if (!photos_.Find(current_) && photos_.size() > 0) {
        showPhoto(photos_.entries().front().id);
        return;
    }
    strip_->setCurrent(current_);
    updateButtons();
}

// ----- panels -----

void EditorWindow::switchPanel(int kind) {
    if (kind < 0 || kind > 5) return;
    active_ = kind;
    {
        // Blocked so the tab bar's handler does not run again and clear a discard flag.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(kind);
    }
    panel_area_->setCurrentWidget(panels_[kind]);
    canvas_->setFitMode();
    // The last layer of this kind, counted from the bottom row up, becomes the selected one.
    for (int row = model_->count() - 1; row >= 0; --row) {
        if (model_->layer(row).ID == kind) {
            // Only a row that differs is selected again; with no layer of this kind the selection
            // stays.
            if (row != selectedRow()) selectRow(row, false);
            break;
        }
    }
    updateCanvasMode();
    requestCompose();
}

void EditorWindow::updateCanvasMode() {
    canvas_->setMoveCursor(panels_[active_]->movable());
    // The crop controls appear only on the crop panel while it is available.
    canvas_->setCropControls(active_ == layers::kCropLayer && panels_.crop.available() ? &panels_.crop
                                                                                       : nullptr);
    // The first crop layer decides; with none, the crop box counts as visible.
    bool cropVisible = true;
    for (const auto& layer : stack_)
        if (layer->ID == layers::kCropLayer) {
            cropVisible = layer->Visible;
            break;
        }
    canvas_->setCropVisible(cropVisible);
}

const void* EditorWindow::editControl() const {
    // A drag on the canvas is one step however many moves it makes; otherwise the control being edited.
    if (pointer_down_) return reinterpret_cast<const void*>(uintptr_t(drag_token_ * 2 + 1));
    // With no focus widget the key is null, and EditLayerCommand never merges such edits.
    return QApplication::focusWidget();
}

void EditorWindow::panelEdited(LayerPanel* panel) {
    const int row = selectedRow();
    // Only an edit of the selected layer's kind becomes an undo step; pushing runs the command's
    // redo, which writes after into the model.
    if (row >= 0 && model_->layer(row).ID == panel->kind()) {
        auto before = model_->layer(row).Clone();
        auto after = model_->layer(row).Clone();
        panel->applyTo(*after);
        after->follows_preview_scale = true;
        undo_.push(new EditLayerCommand(*model_, row, std::move(before), std::move(after), editControl()));
    } else {
        requestCompose();  // the pending preview changed
    }
    // The crop box is drawn from the panel's edges at once; everything else waits for its composition.
    if (active_ == layers::kCropLayer) canvas_->update();
}

void EditorWindow::panelAddRequested(LayerPanel* panel) {
    // A second frame, crop, resize or rename layer is refused without a message.
    if (SingleOfItsKind(panel->kind()) && model_->countOf(panel->kind()) > 0) return;
    addLayer(panel->makeLayer());
}

void EditorWindow::addLayer(std::unique_ptr<layers::Layer> layer) {
    if (!layer) {
        status_->setText(tr("This panel cannot add a layer yet."));
        return;
    }
    const int kind = layer->ID;
    // Set on every layer made in the editor, as on edited ones in panelEdited.
    layer->follows_preview_scale = true;
    undo_.push(new AddLayerCommand(*model_, std::move(layer)));
    list_->setFocus();
    // The panel is switched only when the new layer is of another kind than the one shown.
    selectRow(model_->count() - 1, kind != active_);
}

void EditorWindow::addTextLayer() {
    std::unique_ptr<layers::Layer> fromPanel = panels_[layers::kTextLayer]->makeLayer();
    // The panel's current text layer, if it made one, serves as the pattern for the new layer.
    const auto* text = fromPanel && fromPanel->ID == layers::kTextLayer
                           ? static_cast<const layers::TextLayer*>(fromPanel.get())
                           : nullptr;
    std::random_device seed;
    // Seeded on each call, so each new text layer lands on its own random spot.
    std::mt19937 random(seed());
    const editor::NewTextSpot spot = editor::RandomNewTextSpot(random);
    addLayer(editor::NewTextLayer(text, spot.rx, spot.ry));
    switchPanel(layers::kTextLayer);
    // Loaded again after the switch so the text panel shows the new layer.
    loadSelectedIntoPanel();
}

void EditorWindow::addImageLayer() {
    addLayer(panels_[layers::kImageLayer]->makeLayer());
}

void EditorWindow::deleteSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    // The command's redo already asks to select the row that took the deleted one's place, or the
    // new last row.
    undo_.push(new DeleteLayerCommand(*model_, row));
    // The layer that took the row's place shows its panel.
    if (selectedRow() >= 0) selectRow(selectedRow(), true);
}

void EditorWindow::moveSelected(int step) {
    const int row = selectedRow();
    // With three rows, row 0 cannot step -1 and row 2 cannot step +1.
    if (row < 0 || row + step < 0 || row + step >= model_->count()) return;
    undo_.push(new MoveLayerCommand(*model_, row, step));
}

void EditorWindow::toggleVisible(int row) {
    if (row < 0 || row >= model_->count()) return;
    undo_.push(new VisibilityCommand(*model_, row));
}

void EditorWindow::selectRow(int row, bool showPanel) {
    if (row < 0 || row >= model_->count()) {
        // Covers -1 too, so selectRow(count() - 1) on an empty stack clears the selection.
        list_->setCurrentIndex({});
        return;
    }
    const QModelIndex index = model_->index(row);
    if (list_->currentIndex() != index) {
        list_->setCurrentIndex(index);  // loads the layer into its panel
    } else {
        // An index that is already current sends no currentChanged, so the panel is loaded here,
        // as after a command replaced that row's layer.
        loadSelectedIntoPanel();
    }
    if (showPanel) {
        const int kind = model_->layer(row).ID;
        if (kind != active_) switchPanel(kind);
    }
}

void EditorWindow::loadSelectedIntoPanel() {
    const int row = selectedRow();
    if (row < 0) return;
    const layers::Layer& layer = model_->layer(row);
    // panels_ is indexed by layer kind, so the row's layer picks its own panel whatever is shown.
    LayerPanel* panel = panels_[layer.ID];
    // Loading shows the values only: the panel emits nothing and the layer is not written.
    const QSignalBlocker block(panel);
    panel->loadLayer(layer);
}

void EditorWindow::stackChanged() {
    // revision_ ties requests and measurements to the stack they were made from.
    ++revision_;
    updateButtons();
    updateCanvasMode();
    autosave_->schedule();
    requestCompose();
}

void EditorWindow::updateButtons() {
    const int n = model_->count();
    // Delete, export and run need at least one layer; moving needs two.
    delete_->setEnabled(n >= 1);
    export_->setEnabled(n >= 1);
    run_->setEnabled(n >= 1);
    up_->setEnabled(n >= 2);
    down_->setEnabled(n >= 2);
    // The photo tools need a current photo.
    const bool havePhoto = photos_.Find(current_) != nullptr;
    for (QToolButton* b : {rotate_left_, rotate_right_, flip_vertical_, flip_horizontal_, full_screen_})
        b->setEnabled(havePhoto);
    const auto index = photos_.IndexOf(current_);
    previous_->setEnabled(index && *index > 0);
    next_->setEnabled(index && *index + 1 < photos_.size());
}

// ----- composing -----

void EditorWindow::requestCompose() {
    // Every request within one frame makes one composition; the composer keeps only the newest while one
    // is running.
    if (compose_timer_->isActive()) return;
    constexpr qint64 kFrameMs = 16;
    // A composition started 10 ms ago gives a 6 ms wait, one 30 ms ago gives 0; before the first,
    // since counts as 16 and the wait is 0.
    const qint64 since = frame_clock_.isValid() ? frame_clock_.elapsed() : kFrameMs;
    compose_timer_->start(int(std::max<qint64>(0, kFrameMs - since)));
}

void EditorWindow::composed(const ComposeResult& result) {
    if (result.loadFailed) {
        const batch::PhotoEntry* photo = photos_.Find(current_);
        status_->setText(tr("%1 cannot be read: %2")
                             .arg(photo ? QString::fromStdString(photo->name) : QString(), result.loadError));
        // A photo that cannot be read empties the canvas; a null image without a load failure
        // keeps the last picture and only shows the error.
        canvas_->setComposed({}, 1.0, 1.0);
        return;
    }
    if (result.image.isNull()) {
        status_->setText(result.error);
        return;
    }
    status_->clear();
    ++compositions_;
    last_ = result;
    PreviewComposer::KeepMeasurements(stack_, revision_, result);
    canvas_->setComposed(result.image, result.previewScaleX, result.previewScaleY);
    if (panels_.showComposed) panels_.showComposed(result.image);

    editor::RowCaptionContext caption;
    caption.composed_width = result.image.width();
    caption.composed_height = result.image.height();
    caption.preview_scale_x = result.previewScaleX;
    caption.preview_scale_y = result.previewScaleY;
    caption.photo_width = result.photoWidth;
    caption.photo_height = result.photoHeight;
    model_->setCaptionContext(caption);

    // The panels hear about a photo once, after its first good composition, with their signals
    // blocked so setPhoto emits nothing to the window.
    if (!photo_told_) {
        photo_told_ = true;
        if (const batch::PhotoEntry* photo = photos_.Find(current_)) {
            PanelPhoto p;
            p.facts = photo->Facts();
            p.hasExif = photo->exif.has_exif;
            p.width = result.photoWidth;
            p.height = result.photoHeight;
            p.previewWidth = result.image.width();
            p.previewHeight = result.image.height();
            for (LayerPanel* panel : panels_.panels) {
                const QSignalBlocker block(panel);
                panel->setPhoto(p);
            }
        }
    }
    // A preview of settings that are not a layer yet says so, on the picture and above the list.
    const bool pending = result.pendingMeasurements.count(layers::LayerKind(active_)) > 0;
    const QString kind = tabs_->tabText(active_);
    const QString add = active_ == layers::kFrameLayer ? tr("Add Frame") : tr("OK");
    canvas_->setNote(pending ? tr("%1: not added yet").arg(kind) : QString());
    // The label's text is set every time but shown only while pending.
    pending_label_->setText(tr("%1 \u2014 not added yet. Click %2 to add it as a layer.").arg(kind, add));
    pending_label_->setAccessibleName(pending_label_->text());
    pending_label_->setVisible(pending);

    // The shown panel hears what its layer (the selected one, or its pending preview) measured.
    LayerPanel* panel = panels_[active_];
    const int row = selectedRow();
    // The row is checked against the measurements' size, since the stack may have changed after
    // the request was made.
    if (row >= 0 && size_t(row) < result.measurements.size() && model_->layer(row).ID == active_) {
        panel->showMeasurements(result.measurements[size_t(row)]);
    } else if (auto it = result.pendingMeasurements.find(layers::LayerKind(active_));
               it != result.pendingMeasurements.end()) {
        panel->showMeasurements(it->second);
    }
    emit previewShown();
}

// ----- full screen -----

void EditorWindow::openFullScreen() {
    const batch::PhotoEntry* photo = photos_.Find(current_);
    // Without a current photo, or with a view already open, nothing happens.
    if (!photo || full_screen_view_) return;
    auto* view = new FullScreenView(stack_, photo->path, photo->Facts(), this);
    full_screen_view_ = view;
    // Recomposing on close brings the editor's preview up to date again.
    connect(view, &FullScreenView::closed, this, [this] { requestCompose(); });
    // The whole screen the editor is on, also where no window manager carries out the full-screen state.
    if (QScreen* screen = this->screen()) view->setGeometry(screen->geometry());
    view->showFullScreen();
    view->activateWindow();
}

// ----- files -----

void EditorWindow::chooseExportFile() {
    if (stack_.empty()) return;
    auto* dialog = new QFileDialog(this, tr("Export project"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    // Opened without blocking and deleted on close; the chosen file goes to exportDesign.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("wtl"));
    dialog->setNameFilter(tr("Watermark templates (*.WTL *.wtl)"));
    // The editor asks its own question before replacing a file.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    connect(dialog, &QFileDialog::fileSelected, this, &EditorWindow::exportDesign);
    dialog->open();
}

void EditorWindow::exportDesign(const QString& path) {
    if (stack_.empty() || path.isEmpty()) return;
    auto write = [this, path] {
        // Errors from either step are shown in a message; the status line changes only when both
        // succeed.
        try {
            // A logo held only in memory (inverted, or the built-in one) is written beside the design first,
            // so the design opens elsewhere with the same look.
            design::SaveMemoryLogos(stack_, ToPath(path));
            WriteDesignFile(stack_, path);
            status_->setText(tr("Saved %1").arg(QFileInfo(path).fileName()));
        } catch (const std::exception& e) {
            OpenMessage(this, QString::fromUtf8(e.what()), MessageButtons::kOkOnly);
        }
    };
    // An existing file is written only after the user answers OK.
    if (QFileInfo::exists(path)) {
        OpenMessage(this, tr("This watermark design already exists. Replace it?"),
                    MessageButtons::kOkCancel, [write](MessageResult r) {
                        // The callback holds its own copy of write, which captures this and the
                        // path.
                        if (r == MessageResult::kOk) write();
                    });
        return;
    }
    write();
}

void EditorWindow::chooseImportFile() {
    auto* dialog = new QFileDialog(this, tr("Import project"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(tr("Watermark templates (*.WTL *.wtl)"));
    connect(dialog, &QFileDialog::fileSelected, this, &EditorWindow::importDesign);
    dialog->open();
}

void EditorWindow::importDesign(const QString& path) {
    if (path.isEmpty()) return;
    // The file is read whole on a worker before anything is built: a failed read leaves the design as it was.
    designImport_->start(
        path,
        [this, path](DesignRead& read) {
            // Pushed as a command, so an import can be undone; its text names the file.
            undo_.push(new ReplaceStackCommand(*model_, std::move(read.stack),
                                               tr("Import %1").arg(QFileInfo(path).fileName())));
            if (model_->count() > 0) {
                list_->setFocus();
                selectRow(model_->count() - 1, true);
            }
            if (!read.warnings.isEmpty())
                OpenMessage(this, read.warnings.join(QLatin1Char('\r')), MessageButtons::kOkOnly);
        },
        [this](const QString& error) { OpenMessage(this, error, MessageButtons::kOkOnly); });
}

void EditorWindow::offerAutosave() {
    // leftOver() is checked again because this runs after the constructor.
    if (!autosave_->leftOver()) return;
    const QString file = ToQString(autosave_->file());
    OpenMessage(this,
                tr("The editor did not close properly last time.\rWould you like to restore the design it "
                   "was working on?"),
                MessageButtons::kOkCancel, [this, file](MessageResult r) {
                    if (r == MessageResult::kOk) {
                        // OK reads the crash copy like any import, so it becomes one undo step.
                        importDesign(file);
                    } else {
                        // Cancel drops the copy and loads the kept layers the constructor held
                        // back.
                        autosave_->discard();
                        restoreKeptLayers();
                    }
                });
}

// ----- run and close -----

void EditorWindow::run() {
    // With no photos Run does nothing; with an empty stack it explains why instead.
    if (photos_.size() < 1) return;
    if (stack_.empty()) {
        OpenMessage(this,
                    tr("Nothing has changed yet.\rClick \"Apply\" to use your "
                       "settings."),
                    MessageButtons::kOkOnly);
        return;
    }
    emit runRequested();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // closing_ is set by the question's answer, so the second close() goes through; an empty
    // editor closes without asking.
    if (closing_ || stack_.empty()) {
        finishClose();
        event->accept();
        return;
    }
    // The close waits for the answer to the question, which is opened without blocking.
    event->ignore();
    askToClose();
}

void EditorWindow::askToClose() {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumetra Studio"),
                                tr("Would you like to save current settings?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("closeQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(tr("Keep the layers for the next visit, discard them, or stay in the editor."));
    QPushButton* keep = box->addButton(tr("Keep"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    keep->setObjectName(QStringLiteral("keepButton"));
    discard->setObjectName(QStringLiteral("discardButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(keep);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, keep, discard](QAbstractButton* b) {
        if (b == discard) {
            // The history is cleared first, so undo cannot bring the discarded layers back.
            undo_.clear();
            model_->replaceStack({});
            autosave_->discard();
            draft_discarded_.fill(true);  // nothing discarded shows again, not even as a preview
        } else if (b != keep) {
            return;  // Cancel: the editor stays open with its design
        }
        closing_ = true;
        close();
    });
    box->open();
}

void EditorWindow::finishClose() {
    closing_ = false;
    // What is left in the editor when it closes is what the user kept (Discard emptied it): it is written
    // now, so that it comes back however the program ends later.
    const std::filesystem::path kept = KeptDesignFileIn(context_.dataDir);
    std::error_code ec;
    // Closed before the kept layers arrived: an empty editor leaves them kept, untouched, for the next visit.
    const bool keptUnread = keptRead_.pending();
    // Dropped either way, so a late arrival cannot fill a closed editor.
    keptRead_.drop();
    if (stack_.empty()) {
        // With a read still pending the user never saw those layers, so the kept file is removed
        // only when none was.
        if (!keptUnread) std::filesystem::remove(kept, ec);
    } else {
        // The crash copy is brought up to date before the kept file is written; the destructor
        // removes it.
        autosave_->saveNow();
        try {
            // A failure to create the folder is left to the write, which throws when it cannot
            // write.
            std::filesystem::create_directories(context_.dataDir, ec);
            design::SaveMemoryLogos(stack_, kept);  // an inverted or built-in logo comes back too
            WriteDesignFile(stack_, ToQString(kept));
        } catch (const std::exception& e) {
            OpenMessage(this, tr("The layers cannot be kept for the next visit: %1").arg(QString::fromUtf8(e.what())),
                        MessageButtons::kOkOnly);
        }
    }
    // The window is hidden, not deleted; the closed signal lets its owner react.
    hide();
    emit closed();
}

// ----- keys, drops, the list's mouse -----

void EditorWindow::keyPressEvent(QKeyEvent* event) {
    // Only the first press and release of Space reach the canvas; repeats go to the base class.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        canvas_->setSpaceHeld(true);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void EditorWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        canvas_->setSpaceHeld(false);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only when some URL is a local design file makes any other drop show as refused.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && IsDesignFile(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
}

void EditorWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && IsDesignFile(url.toLocalFile())) {
            event->acceptProposedAction();
            // Only the first design file among the URLs is imported.
            importDesign(url.toLocalFile());
            return;
        }
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_->viewport()) return QMainWindow::eventFilter(watched, event);
    int rowWidth = 0;
    // rowAt also records the row's width, which the zone test needs; -1 means no row under the
    // point.
    auto rowAt = [this, &rowWidth](QPoint p, int* yInRow) {
        const QModelIndex i = list_->indexAt(p);
        if (!i.isValid()) return -1;
        *yInRow = p.y() - list_->visualRect(i).top();
        rowWidth = list_->visualRect(i).width();
        return i.row();
    };
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            int y = 0;
            const int row = rowAt(m->position().toPoint(), &y);
            const bool hot =
                row >= 0 && editor::LayerRowZoneAt(int(m->position().x()), y, rowWidth) != editor::RowZone::kNone;
            // A pointing hand over a row's zone; returning false lets the list see the move too.
            list_->viewport()->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            // Other buttons are swallowed, so the list's own press handling never runs for this
            // viewport.
            if (m->button() != Qt::LeftButton && m->button() != Qt::MiddleButton) return true;
            int y = 0;
            const int row = rowAt(m->position().toPoint(), &y);
            if (row < 0) return true;
            list_->setFocus(Qt::MouseFocusReason);
            // Only the left button selects and shows the panel; a middle press acts only through
            // the zones below.
            if (m->button() == Qt::LeftButton) selectRow(row, true);
            switch (editor::LayerRowZoneAt(int(m->position().x()), y, rowWidth)) {
                case editor::RowZone::kEye:
                    toggleVisible(row);
                    break;
                case editor::RowZone::kDelete:
                    // The delete zone selects its row first, because deleteSelected removes the
                    // selected row.
                    selectRow(row, false);
                    deleteSelected();
                    break;
                default:
                    break;
            }
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            int y = 0;
            const int row = rowAt(m->position().toPoint(), &y);
            // A double click outside the zones toggles visibility; on a zone the press has already
            // acted.
            if (row >= 0 && editor::LayerRowZoneAt(int(m->position().x()), y, rowWidth) == editor::RowZone::kNone)
                toggleVisible(row);
            return true;
        }
        default:
            return QMainWindow::eventFilter(watched, event);
    }
}

}  // namespace lumetra::app
