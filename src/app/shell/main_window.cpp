/*
 * Holds the program's first page: a top bar of tool buttons, a stacked photo area that switches
 * between an empty-list hint and the thumbnail grid, a status line, and a bottom bar with the add,
 * clear and next buttons. Photos reach the list through the PhotoAdder, whether they come from the
 * buttons, the menus, drops or paths handed over at start. The adder's started, progress and
 * finished signals disable and re-enable the adding controls, and the menu actions, shortcuts and
 * drops check those buttons' enabled state. The editor, viewer, EXIF and rotations leave as
 * signals. The geometry, thumbnail size and photo paths go to the settings on aboutToQuit and come
 * back through the constructor and restorePhotoList.
 */
#include "app/shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/common/qt_interop.h"
#include "app/controls/picture_button.h"
#include "app/photos/photo_adder.h"
#include "app/photos/photo_list_model.h"
#include "app/photos/thumbnail_grid.h"
#include "app/common/progress_window.h"
#include "app/program/about_window.h"
#include "app/common/app_context.h"
#include "app/common/app_icon.h"
#include "app/common/help_window.h"
#include "app/startup/intro_window.h"
#include "app/common/message_window.h"
#include "app/program/settings_window.h"
#include "app/program/update_checker.h"
#include "app/common/window_placement.h"

namespace lumetra::app {

// Each engine filter becomes one dialog entry. For example, description "JPEG" with patterns
// "*.jpg;*.jpeg" gives "JPEG (*.jpg *.JPG *.jpeg *.JPEG)", with the description passed through tr.
QStringList MainWindow::PhotoFilters() {
    // The engine's list of types; every pattern is offered in upper case too, because camera files are
    // named IMG_0001.JPG and the file dialog tells letter cases apart.
    QStringList filters;
    for (const batch::FileFilter& filter : batch::AddFilesFilters()) {
        QStringList patterns;
        // SkipEmptyParts keeps a trailing or doubled ';' from adding an empty pattern.
        for (const QString& pattern : QString::fromStdString(filter.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << pattern << pattern.toUpper();
        filters << tr(filter.description.c_str()) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

MainWindow::MainWindow(AppContext& context, QWidget* parent) : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Lumetra Studio"));
    setWindowIcon(AppIcon());
    resize(870, 580);
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    // Top bar, at the right.
    top_bar_ = new QWidget(central);
    auto* top = new QHBoxLayout(top_bar_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addStretch(1);
    // Each call in this file passes an empty hint, so each bar button gets its caption as
    // accessible name; tooltips are set separately.
    exif_button_ = makeBarButton("exifButton", QSize(109, 30), tr("EXIF"), {});
    exif_button_->setCaptionPixelSize(14);
    exif_button_->setToolTip(tr("Read and edit the EXIF information of the selected photo (Ctrl+I)"));
    // Tool buttons: a glyph with its word beside it, and a tooltip that says what it does.
    const auto tool = [this](const char* name, const QString& caption, GlyphPainter glyph, const QString& hint) {
        PictureButton* button = makeBarButton(name, QSize(34, 30), caption, {});
        button->setCaptionPixelSize(14);
        button->setGlyphBesideCaption(30, std::move(glyph));
        button->setToolTip(hint);
        return button;
    };
    update_button_ = tool("updateButton", tr("Updates"), glyphs::Update, tr("Check for updates"));
    // Overrides the caption-based accessible name that makeBarButton set, so a screen reader
    // announces the action, not just the word.
    update_button_->setAccessibleName(tr("Check for updates"));
    option_button_ = tool("optionButton", tr("Settings"), glyphs::Options, tr("Settings (Ctrl+,)"));
    help_button_ = tool("helpButton", tr("Help"), glyphs::Help, tr("The guide (F1)"));
    menu_button_ = tool("menuButton", tr("More"), glyphs::Menu, tr("The web pages and About"));
    // The stretch added first pushes these buttons to the right end of the bar.
    for (auto* b : {exif_button_, update_button_, option_button_, help_button_, menu_button_}) top->addWidget(b);
    layout->addWidget(top_bar_);

    // The photo area: a hint while the list is empty, then the grid; under it the count and the files the
    // last add passed over.
    model_ = new PhotoListModel(this);
    photo_area_ = new QStackedWidget(central);
    photo_area_->setObjectName(QStringLiteral("photoArea"));
    auto* empty = new QLabel(tr("Add photos with Add Files or Add Folder, or drop them here."), photo_area_);
    empty->setObjectName(QStringLiteral("emptyPhotoAreaLabel"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setForegroundRole(QPalette::PlaceholderText);
    photo_area_->addWidget(empty);
    grid_ = new ThumbnailGrid(*model_, photo_area_);
    photo_area_->addWidget(grid_);
    layout->addWidget(photo_area_, 1);
    status_line_ = new QWidget(central);
    auto* status = new QHBoxLayout(status_line_);
    status->setContentsMargins(4, 0, 4, 0);
    photo_count_ = new QLabel(status_line_);
    photo_count_->setObjectName(QStringLiteral("photoCountLabel"));
    skipped_label_ = new QLabel(status_line_);
    skipped_label_->setObjectName(QStringLiteral("skippedFilesLabel"));
    // The skipped-files summary can be selected with the mouse. It stays hidden until an add
    // passes over some files.
    skipped_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    skipped_label_->hide();
    // The thumbnails' size, at the right of the line as in photo browsers (Ctrl and the wheel do the same).
    thumbnail_slider_ = new QSlider(Qt::Horizontal, status_line_);
    thumbnail_slider_->setObjectName(QStringLiteral("thumbnailSizeSlider"));
    thumbnail_slider_->setAccessibleName(tr("Thumbnail size"));
    thumbnail_slider_->setToolTip(tr("Thumbnail size (Ctrl and the mouse wheel over the photos, Ctrl+plus, Ctrl+minus)"));
    // The slider's limits are the grid's percentage limits. One arrow key moves one zoom step and
    // a page key three.
    thumbnail_slider_->setRange(thumbnails::kThumbnailPercentMin, thumbnails::kThumbnailPercentMax);
    thumbnail_slider_->setSingleStep(ThumbnailGrid::kZoomStep);
    thumbnail_slider_->setPageStep(ThumbnailGrid::kZoomStep * 3);
    thumbnail_slider_->setFixedWidth(160);
    status->addWidget(photo_count_);
    status->addSpacing(16);
    status->addWidget(skipped_label_, 1);
    status->addWidget(thumbnail_slider_);
    layout->addWidget(status_line_);
    // Created after the model it fills; its signals are connected further down.
    adder_ = new PhotoAdder(*model_, this);

    // Bottom bar.
    bottom_bar_ = new QWidget(central);
    auto* bottom = new QHBoxLayout(bottom_bar_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    add_files_button_ = makeBarButton("addFilesButton", QSize(142, 43), tr("Add Files"), {});
    add_folder_button_ = makeBarButton("addFolderButton", QSize(152, 43), tr("Add Folder"), {});
    clear_button_ = makeBarButton("clearButton", QSize(100, 43), tr("Clear"), {});
    next_button_ = makeBarButton("nextButton", QSize(150, 43), tr("Next"), {});
    add_files_button_->setToolTip(tr("Add photos to the list (Ctrl+O)"));
    add_folder_button_->setToolTip(tr("Add every photo of a folder (Ctrl+Shift+O)"));
    clear_button_->setToolTip(tr("Take every photo off the list; the files stay on disk"));
    next_button_->setToolTip(tr("Design the watermark for these photos (Ctrl+Enter)"));
    bottom->addWidget(add_files_button_);
    bottom->addWidget(add_folder_button_);
    bottom->addWidget(clear_button_);
    bottom->addStretch(1);
    bottom->addWidget(next_button_);
    layout->addWidget(bottom_bar_);
    setCentralWidget(central);

    // Off until an add has finished, which addingFinished signals; currentChanged later ties the
    // EXIF button to a current photo.
    exif_button_->setEnabled(false);
    clear_button_->setEnabled(false);
    next_button_->setEnabled(false);

    // The information menu.
    info_menu_ = new QMenu(this);
    // Built before buildMenuBar, which copies these same actions into the Help menu.
    info_menu_->setObjectName(QStringLiteral("infoMenu"));
    info_menu_->addAction(tr("Product Overview"), this, [this] { OpenWebAddress(context_.webSite(), this); });
    info_menu_->addAction(tr("Support via Email"), this, [this] { OpenWebAddress(context_.supportMail(), this); });
    info_menu_->addAction(tr("Community page"), this, [this] { OpenWebAddress(context_.socialPage(), this); });
    info_menu_->addAction(tr("About"), this, &MainWindow::showAbout);

    // Created once and shown again on each request.
    settings_ = new SettingsWindow(context_, this);
    updates_ = new UpdateChecker(context_, this);
    // The Help menu's Check for Updates tests this button's enabled state, so while a check runs
    // neither the button nor the menu starts another.
    connect(updates_, &UpdateChecker::runningChanged, update_button_, [this](bool running) {
        update_button_->setEnabled(!running);
    });

    connect(exif_button_, &QAbstractButton::clicked, this, &MainWindow::requestExif);
    connect(update_button_, &QAbstractButton::clicked, this, &MainWindow::checkForUpdate);
    connect(option_button_, &QAbstractButton::clicked, this, &MainWindow::showSettings);
    connect(help_button_, &QAbstractButton::clicked, this, &MainWindow::showHelp);
    connect(menu_button_, &QAbstractButton::clicked, this, [this] {
        // Opens 25 pixels below the button's top-left corner.
        info_menu_->popup(menu_button_->mapToGlobal(QPoint(0, 25)));
    });
    connect(add_files_button_, &QAbstractButton::clicked, this, &MainWindow::addFiles);
    connect(add_folder_button_, &QAbstractButton::clicked, this, &MainWindow::addFolder);
    connect(clear_button_, &QAbstractButton::clicked, this, &MainWindow::clearPhotos);
    connect(next_button_, &QAbstractButton::clicked, this, &MainWindow::next);

    connect(model_, &PhotoListModel::countChanged, this, &MainWindow::updatePhotoArea);
    connect(grid_, &ThumbnailGrid::selectedPhotoChanged, this, &MainWindow::currentChanged);
    connect(grid_, &ThumbnailGrid::viewRequested, this, &MainWindow::viewerRequested);
    connect(grid_, &ThumbnailGrid::exifRequested, this, &MainWindow::requestExif);
    connect(grid_, &ThumbnailGrid::removeRequested, this, [this](batch::PhotoId id) { removePhotos({id}); });
    // photo_menu_ is built by buildPhotoMenu below; the lambda reads the member only when it is
    // called, after construction.
    connect(grid_, &ThumbnailGrid::menuRequested, this, [this](const QPoint& at) { photo_menu_->popup(at); });
    grid_->setThumbnailPercent(context_.settings.ThumbnailSize());
    // The value is read back from the grid, so the slider shows the size the grid accepted. It is
    // set before the connections below, so it does not call back into the grid.
    thumbnail_slider_->setValue(grid_->thumbnailPercent());
    // The two connections keep the slider and the grid in step both ways; the loop stops because
    // QSlider::setValue emits nothing when the value is unchanged.
    connect(thumbnail_slider_, &QSlider::valueChanged, grid_, &ThumbnailGrid::setThumbnailPercent);
    connect(grid_, &ThumbnailGrid::thumbnailPercentChanged, thumbnail_slider_, &QSlider::setValue);
    connect(adder_, &PhotoAdder::started, this, &MainWindow::addingStarted);
    connect(adder_, &PhotoAdder::progress, this, &MainWindow::addingProgress);
    connect(adder_, &PhotoAdder::finished, this, &MainWindow::addingFinished);
    // buildPhotoMenu must come first: the View menu reuses its sort_menu_.
    buildPhotoMenu();
    buildMenuBar();
    updatePhotoArea();

    // The last session's place and size; Qt moves a window saved on a screen that is gone onto one that is there.
    const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(context_.settings.MainWindowGeometry()));
    // An empty or unusable value leaves placed_from_settings_ false, and the first showEvent
    // centres the window instead.
    placed_from_settings_ = !geometry.isEmpty() && restoreGeometry(geometry);
    // Saving at aboutToQuit records the session on each way out of the event loop.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveSession);
}

void MainWindow::restorePhotoList() {
    QStringList paths;
    // Stored as file names and converted back; they go through the adder like any other paths, so
    // missing or unreadable files are handled as in any add.
    for (const std::string& path : context_.settings.PhotoList()) paths << FromFileName(path);
    if (!paths.isEmpty()) addPaths(paths);
}

void MainWindow::saveSession() {
    // Leaving the viewer first restores the geometry saved before it, so saveGeometry below
    // records the window's own place.
    setViewerFullScreen(false);  // the window's own size is kept, not the viewer's full screen
    context_.settings.SetMainWindowGeometry(saveGeometry().toBase64().toStdString());
    // Written only when it differs from the stored size.
    if (grid_->thumbnailPercent() != context_.settings.ThumbnailSize())
        context_.settings.SetThumbnailSize(grid_->thumbnailPercent());
    std::vector<std::string> paths;
    // In list order; restorePhotoList adds them back in this order at the next start.
    for (const auto& e : model_->list().entries()) paths.push_back(e.path.string());
    context_.settings.SetPhotoList(paths);
}

MainWindow::~MainWindow() = default;

batch::PhotoList& MainWindow::photoList() { return model_->list(); }

QStringList MainWindow::photos() const {
    QStringList paths;
    for (const auto& e : model_->list().entries()) paths << ToQString(e.path);
    return paths;
}

// -1 when no row is selected.
int MainWindow::currentPhoto() const { return grid_->selectedRow().value_or(-1); }

std::optional<batch::PhotoId> MainWindow::currentPhotoId() const { return grid_->currentPhotoId(); }

void MainWindow::selectPhoto(batch::PhotoId id) { grid_->selectPhoto(id); }

void MainWindow::buildPhotoMenu() {
    photo_menu_ = new QMenu(this);
    photo_menu_->setObjectName(QStringLiteral("photoMenu"));
    photo_menu_->addAction(tr("EXIF information..."), this, &MainWindow::requestExif);
    // Kept in a member because buildMenuBar adds the same submenu to the View menu.
    sort_menu_ = photo_menu_->addMenu(tr("Sort by"));
    QMenu* sort = sort_menu_;
    // A QActionGroup is exclusive by default, so at most one sort key shows as checked.
    sort_group_ = new QActionGroup(this);
    const std::pair<QString, batch::SortKey> keys[] = {{tr("  File name"), batch::SortKey::FileName},
                                                       {tr("  Type"), batch::SortKey::Type},
                                                       {tr("  Size"), batch::SortKey::Size},
                                                       {tr("  Datetime"), batch::SortKey::DateTime},
                                                       {tr("  Date taken"), batch::SortKey::DateTaken}};
    for (const auto& [caption, key] : keys) {
        QAction* action = sort->addAction(caption);
        action->setCheckable(true);
        sort_group_->addAction(action);
        // key = key copies the structured binding, which a C++17 lambda cannot capture directly.
        connect(action, &QAction::triggered, this, [this, key = key] { sortBy(key); });
    }
    photo_menu_->addSeparator();
    // These entries test the buttons' enabled state, so during an add they do nothing.
    photo_menu_->addAction(tr("Add Folder"), this, [this] { if (add_folder_button_->isEnabled()) addFolder(); });
    photo_menu_->addAction(tr("Add Files"), this, [this] { if (add_files_button_->isEnabled()) addFiles(); });
    photo_menu_->addAction(tr("Remove"), this, &MainWindow::removeCurrentPhoto);
    photo_menu_->addAction(tr("Clear"), this, &MainWindow::clearPhotos);
    photo_menu_->addAction(tr("Refresh"), this, &MainWindow::refreshAll);
    photo_menu_->addSeparator();
    const std::pair<QString, source_edit::Transform> turns[] = {
        {tr("Rotate CW"), source_edit::Transform::RotateClockwise},
        {tr("Rotate CCW"), source_edit::Transform::RotateCounterClockwise},
        {tr("Flip Horizontal"), source_edit::Transform::FlipHorizontal},
        {tr("Flip Vertical"), source_edit::Transform::FlipVertical}};
    for (const auto& [caption, transform] : turns) {
        photo_menu_->addAction(caption, this, [this, transform = transform] {
            // One signal for each selected photo; the window itself changes no file.
            for (const batch::PhotoId id : grid_->selectedPhotoIds()) emit transformRequested(id, transform);
        });
    }
    photo_menu_->addSeparator();
    photo_menu_->addAction(tr("Full Screen"), this, [this] {
        // Does nothing when no photo is current.
        if (const auto id = currentPhotoId()) emit viewerRequested(*id);
    });
}

// Every action of the window, with the usual keys; the keys work wherever the focus is in the window.
void MainWindow::buildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    // slot is a template parameter, so the same helper takes lambdas and member pointers.
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the window as well as the menu, so the shortcut still fires when the menu bar
        // is hidden.
        addAction(action);  // the keys keep working while the viewer hides the menu bar
        return action;
    };
    // Builds a fresh handler for each transform, with the same behaviour as the photo menu's
    // rotate and flip entries.
    const auto turn = [this](source_edit::Transform transform) {
        return [this, transform] {
            for (const batch::PhotoId id : grid_->selectedPhotoIds()) emit transformRequested(id, transform);
        };
    };

    QMenu* file = bar->addMenu(tr("&File"));
    // Guarded by the button's enabled state, so the shortcut is ignored during an add, like the
    // button.
    add(file, tr("Add &Files..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { if (add_files_button_->isEnabled()) addFiles(); });
    add(file, tr("Add F&older..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
        [this] { if (add_folder_button_->isEnabled()) addFolder(); });
    file->addSeparator();
    add(file, tr("&Watermark the Photos..."), QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { if (next_button_->isEnabled()) next(); });
    file->addSeparator();
    add(file, tr("&Settings..."), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { showSettings(); });
    add(file, tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu* edit = bar->addMenu(tr("&Edit"));
    add(edit, tr("Select &All"), QKeySequence(QKeySequence::SelectAll), [this] { grid_->selectAll(); });
    add(edit, tr("&Remove from the List"), QKeySequence(QKeySequence::Delete), [this] { removeCurrentPhoto(); });
    // No key: clearing the whole list only by menu.
    add(edit, tr("&Clear the List"), QKeySequence(), [this] { if (clear_button_->isEnabled()) clearPhotos(); });

    QMenu* view = bar->addMenu(tr("&View"));
    add(view, tr("&Full Screen"), QKeySequence(Qt::Key_F11), [this] {
        if (const auto id = currentPhotoId()) emit viewerRequested(*id);
    });
    add(view, tr("&Larger Thumbnails"), QKeySequence(QKeySequence::ZoomIn),
        [this] { grid_->setThumbnailPercent(grid_->thumbnailPercent() + ThumbnailGrid::kZoomStep); })
        ->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    add(view, tr("&Smaller Thumbnails"), QKeySequence(QKeySequence::ZoomOut),
        [this] { grid_->setThumbnailPercent(grid_->thumbnailPercent() - ThumbnailGrid::kZoomStep); });
    add(view, tr("&Usual Thumbnail Size"), QKeySequence(Qt::CTRL | Qt::Key_0),
        [this] { grid_->setThumbnailPercent(thumbnails::kThumbnailPercentDefault); });
    view->addSeparator();
    // The same QMenu object as the photo menu's Sort by, so the checked key shows in both places.
    view->addMenu(sort_menu_);
    add(view, tr("&Refresh"), QKeySequence(Qt::Key_F5), [this] { refreshAll(); });

    QMenu* photo = bar->addMenu(tr("&Photo"));
    add(photo, tr("&EXIF Information..."), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { requestExif(); });
    photo->addSeparator();
    add(photo, tr("Rotate &Clockwise"), QKeySequence(Qt::CTRL | Qt::Key_R), turn(source_edit::Transform::RotateClockwise));
    add(photo, tr("Rotate C&ounterclockwise"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
        turn(source_edit::Transform::RotateCounterClockwise));
    add(photo, tr("Flip &Horizontally"), QKeySequence(), turn(source_edit::Transform::FlipHorizontal));
    add(photo, tr("Flip &Vertically"), QKeySequence(), turn(source_edit::Transform::FlipVertical));

    QMenu* help = bar->addMenu(tr("&Help"));
    add(help, tr("&Guide"), QKeySequence(Qt::Key_F1), [this] { showHelp(); });
    add(help, tr("Check for &Updates"), QKeySequence(), [this] { if (update_button_->isEnabled()) checkForUpdate(); });
    help->addSeparator();
    // The same QAction objects, so the Help menu and the More button run the same handlers.
    help->addActions(info_menu_->actions());  // the web pages and About, as the Menu button offers them
}

PictureButton* MainWindow::makeBarButton(const char* name, QSize size, const QString& caption, const QString& hint) {
    auto* button = new PictureButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCaptionPixelSize(15);
    button->setDrawnPicture(size);
    // Either a hint or, without one, the caption as accessible name.
    if (!hint.isEmpty()) button->setHint(hint);
    else button->setAccessibleName(caption);
    return button;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Placement and focus are set on the first show only; later shows, such as after a minimise,
    // keep what the user did.
    if (shown_once_) return;
    shown_once_ = true;
    // Centred only when no saved geometry was restored.
    if (!placed_from_settings_) CentreOn(this, nullptr);
    // The first key press should do the first job: the photos when there are some, else adding them (not the
    // update button, which merely comes first in the window).
    if (model_->rowCount() > 0) grid_->setFocus(Qt::OtherFocusReason);
    else add_files_button_->setFocus(Qt::OtherFocusReason);
    // The daily update check, once the window is on screen.
    QTimer::singleShot(0, updates_, [this] { updates_->startDailyCheck(); });
}

void MainWindow::receivePaths(const QByteArrayList& paths) {
    // During the splash the window is not shown yet; it takes the paths and appears when the splash ends.
    if (isVisible()) {
        // Clears only the minimised flag, so a maximised window comes back maximised.
        if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }
    QStringList names;
    // decodeName turns the raw bytes into a QString with the system's file-name encoding.
    for (const QByteArray& path : paths) names << QFile::decodeName(path);
    if (!names.isEmpty()) addPaths(names);
}

void MainWindow::addPaths(const QStringList& paths) { adder_->add(paths); }

void MainWindow::addingStarted() {
    // While adding: no second add and no drops; Next waits for the list.
    model_->list().ForgetSkipped();
    skipped_label_->hide();
    add_files_button_->setEnabled(false);
    add_folder_button_->setEnabled(false);
    next_button_->setEnabled(false);
    setAcceptDrops(false);
}

void MainWindow::addingProgress(int done, int total) {
    // A figure for big folders, with Stop.
    constexpr int kShownFrom = 200;
    // For example, an add of 150 files never shows a window; one of 500 opens it at the first
    // progress report below 500. A report that already equals the total opens nothing.
    if (total >= kShownFrom && !progress_ && done < total) {
        progress_ = new ProgressWindow(this);
        progress_->setObjectName(QStringLiteral("addProgressWindow"));
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        connect(progress_, &ProgressWindow::stopRequested, adder_, &PhotoAdder::stop);
        progress_->start(tr("Adding photos..."), total);
    }
    if (progress_) progress_->setDone(done);
}

void MainWindow::addingFinished() {
    if (progress_) progress_->finish();
    // After an add with no current photo, the first row becomes current.
    if (!currentPhotoId() && model_->rowCount() > 0) grid_->selectRow(0);
    add_files_button_->setEnabled(true);
    add_folder_button_->setEnabled(true);
    next_button_->setEnabled(true);
    clear_button_->setEnabled(true);
    setAcceptDrops(true);
    // Done after the re-enabling above: currentChanged sets the EXIF button from the new
    // selection, and the rest refreshes the skipped summary, count and page.
    currentChanged();
    showSkippedFiles();
    updatePhotoArea();
    // Focus moves to the grid only when this window is active, so an add does not take focus while
    // another window is in front.
    if (model_->rowCount() > 0 && isActiveWindow()) grid_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showSkippedFiles() {
    const auto& skipped = model_->list().skipped();
    if (skipped.empty()) {
        skipped_label_->hide();
        return;
    }
    // "3 files skipped: 2 not a readable picture, 1 already in the list", the files in the tip.
    std::vector<std::pair<batch::SkipReason, int>> counts;
    QStringList lines;
    for (const auto& s : skipped) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == s.reason; });
        if (it == counts.end()) counts.emplace_back(s.reason, 1);
        else ++it->second;
        lines << QStringLiteral("%1: %2").arg(ToQString(s.path), tr(std::string(batch::SkipReasonText(s.reason)).c_str()));
    }
    QStringList parts;
    for (const auto& [reason, n] : counts)
        parts << QStringLiteral("%1 %2").arg(n).arg(tr(std::string(batch::SkipReasonText(reason)).c_str()));
    const int total = static_cast<int>(skipped.size());
    // The singular text has only %1, filled by the parts; in the plural, total fills %1 and the
    // parts fill %2. Three files with two reasons give "3 files skipped: 2 ..., 1 ...".
    skipped_label_->setText((total == 1 ? tr("1 file skipped: %1") : tr("%1 files skipped: %2").arg(total))
                                .arg(parts.join(QStringLiteral(", "))));
    // The tooltip lists at most 50 files; with 120 skipped, the first 50 show followed by "...".
    skipped_label_->setToolTip(lines.mid(0, 50).join(QLatin1Char('\n')) + (lines.size() > 50 ? QStringLiteral("\n...") : QString()));
    skipped_label_->setAccessibleName(skipped_label_->text());
    skipped_label_->show();
}

void MainWindow::currentChanged() { exif_button_->setEnabled(currentPhotoId().has_value()); }

void MainWindow::requestExif() {
    const auto id = currentPhotoId();
    // Nothing happens without a current photo, or when its id is no longer in the list.
    if (!id) return;
    if (const batch::PhotoEntry* entry = model_->list().Find(*id)) emit exifRequested(ToQString(entry->path));
}

void MainWindow::updatePhotoArea() {
    const int count = model_->rowCount();
    photo_count_->setText(count == 1 ? tr("1 photo") : tr("%1 photos").arg(count));
    photo_count_->setAccessibleName(photo_count_->text());
    // An empty list shows the hint page, any photo the grid.
    photo_area_->setCurrentIndex(count == 0 ? 0 : 1);
}

void MainWindow::removePhotos(const std::vector<batch::PhotoId>& ids) {
    // Any add in progress is stopped before the list changes.
    adder_->stop();
    int last_row = -1;
    for (batch::PhotoId id : ids)
        if (const auto row = model_->rowOf(id)) last_row = std::max(last_row, *row);
    const size_t gone = model_->remove(ids);
    // When nothing was removed, the selection and the buttons stay as they were.
    if (gone == 0) return;
    const int count = model_->rowCount();
    if (count > 0) {
        // The place of the last photo removed, now holding the photo after it (the rows removed before it
        // moved it up); the new last photo at the end.
        grid_->selectRow(std::min(last_row - int(gone) + 1, count - 1));
    } else {
        grid_->selectRow(std::nullopt);
        grid_->scrollToTop();
        clear_button_->setEnabled(false);
    }
    currentChanged();
    updatePhotoArea();
}

void MainWindow::removeCurrentPhoto() {
    // Every selected photo goes, as one removal.
    const std::vector<batch::PhotoId> ids = grid_->selectedPhotoIds();
    if (!ids.empty()) removePhotos(ids);
}

void MainWindow::refreshPhoto(batch::PhotoId id) { model_->refresh(id); }

// With an empty list nothing is asked of the adder.
void MainWindow::refreshAll() {
    if (model_->rowCount() == 0) return;
    adder_->refreshAll();
}

void MainWindow::sortBy(batch::SortKey key) {
    // The wait cursor covers the sort only; restoreOverrideCursor pairs with this one
    // setOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->sort(key);
    QApplication::restoreOverrideCursor();
}

void MainWindow::addFiles() {
    // The dialog starts in the remembered folder, else in MyPhoto under the data folder, else in
    // the data folder itself.
    QString start = QString::fromStdString(context_.settings.OpenPicDir());
    if (!QFileInfo(start).isDir()) start = ToQString(context_.dataDir / "MyPhoto");
    if (!QFileInfo(start).isDir()) start = ToQString(context_.dataDir);
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add Files"), start, PhotoFilters().join(QStringLiteral(";;")));
    if (files.isEmpty()) return;
    // The folder of the first chosen file is remembered for the next time.
    context_.settings.SetOpenPicDir(ToFileName(QFileInfo(files.first()).absolutePath()));
    addPaths(files);
    activateWindow();
}

void MainWindow::addFolder() {
    const QString remembered = QString::fromStdString(context_.settings.Directory());
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose a folder"), remembered);
    if (folder.isEmpty()) return;
    QString stored = folder;
    // Stored with a trailing slash; the remembered value is handed back to the folder dialog next
    // time.
    if (!stored.endsWith(QLatin1Char('/'))) stored += QLatin1Char('/');
    context_.settings.SetDirectory(ToFileName(stored));
    addPaths({folder});
    activateWindow();
}

void MainWindow::clearPhotos() {
    adder_->stop();
    // Scrolls to the top before the rows go, so the grid starts at the top when photos are added
    // again.
    grid_->scrollToTop();
    model_->clear();
    model_->list().ForgetSkipped();
    skipped_label_->hide();
    exif_button_->setEnabled(false);
    clear_button_->setEnabled(false);
    updatePhotoArea();
}

void MainWindow::next() {
    if (model_->rowCount() == 0) {
        ShowMessage(this, tr("Add photos first."), MessageButtons::kOkOnly);
        return;
    }
    // The intro appears at most once per session, and only when the start found it pending in the
    // settings. The editor is requested when the intro closes, however it was closed.
    if (context_.introPending) {
        context_.introPending = false;
        auto* intro = new IntroWindow(this);
        intro->setAttribute(Qt::WA_DeleteOnClose);
        CentreOn(intro, nullptr);
        connect(intro, &QDialog::finished, this, &MainWindow::editorRequested);
        intro->open();
        return;
    }
    emit editorRequested();
}

void MainWindow::checkForUpdate() { updates_->start(false); }

void MainWindow::showSettings() {
    CentreOn(settings_, this);
    // exec runs a nested event loop; the settings window is kept, so its next showing starts from
    // the same object.
    settings_->exec();
}

void MainWindow::showHelp() {
    // A new window each time, destroyed when the function returns.
    HelpWindow help(context_, this);
    CentreOn(&help, this);
    help.exec();
}

void MainWindow::setViewerFullScreen(bool on) {
    // The early return keeps a second call with on from overwriting geometry_before_viewer_ with
    // the full-screen geometry.
    if (on == viewer_full_screen_) return;
    viewer_full_screen_ = on;
    // The viewer covers the photo area; with the bars hidden and the window at full screen, the photo has the
    // whole screen. Leaving puts the window back as it was (maximised, or its own size).
    for (QWidget* w : {static_cast<QWidget*>(menuBar()), top_bar_, status_line_, bottom_bar_}) w->setVisible(!on);
    if (on) {
        // Saved before the state changes, so it holds the window as it was, maximised or not.
        geometry_before_viewer_ = saveGeometry();
        setWindowState(windowState() | Qt::WindowFullScreen);
        // The whole screen also where no window manager carries out the full-screen state.
        if (QScreen* screen = this->screen()) setGeometry(screen->geometry());
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        // Restores the place and size saved on entry, including the maximised state.
        restoreGeometry(geometry_before_viewer_);
    }
}

void MainWindow::showAbout() {
    // Window-modal without a nested event loop, so whatever opened it (a menu, a screen reader's action)
    // returns at once.
    auto* about = new AboutWindow(context_, this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    CentreOn(about, this);
    about->open();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Drops are refused while an add runs, matching setAcceptDrops(false) during adding.
    if (event->mimeData()->hasUrls() && add_files_button_->isEnabled()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Files and folders from the file manager; a folder adds the files directly inside it.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only local files are taken; other URLs in the drop are ignored.
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    if (!paths.isEmpty()) addPaths(paths);
}

}  // namespace lumetra::app
