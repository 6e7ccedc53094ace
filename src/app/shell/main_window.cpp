#include "app/shell/main_window.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/controls/picture_button.h"
#include "app/shell/about_window.h"
#include "app/shell/app_context.h"
#include "app/shell/app_icon.h"
#include "app/shell/help_window.h"
#include "app/shell/intro_window.h"
#include "app/shell/message_window.h"
#include "app/shell/settings_window.h"
#include "app/shell/update_checker.h"
#include "app/shell/window_placement.h"

namespace lumetra::app {

QStringList MainWindow::PhotoFilters() {
    return {
        tr("All Bitmap (*.bmp;*.jpg;*.jpeg;*.jp2;*.gif;*.tga;*.png;*.tif;*.tiff;*.psd;*.pcx;*.ico;*.cur;*.pxm;*.wbmp;*.crw;*.raw)") +
            QStringLiteral(" (*.bmp *.jpg *.jpeg *.jp2 *.gif *.tga *.png *.tif *.tiff *.psd *.pcx *.ico *.cur *.pxm *.wbmp *.crw *.raw)"),
        tr("TIFF Bitmap (*.tif;*.tiff)") + QStringLiteral(" (*.tif *.tiff)"),
        tr("CompuServe Bitmap (*.gif)") + QStringLiteral(" (*.gif)"),
        tr("JPEG Bitmap (*.jpg;*.jpeg)") + QStringLiteral(" (*.jpg *.jpeg)"),
        tr("PaintBrush (*.pcx)") + QStringLiteral(" (*.pcx)"),
        tr("Windows Bitmap (*.bmp)") + QStringLiteral(" (*.bmp)"),
        tr("Windows Icon (*.ico)") + QStringLiteral(" (*.ico)"),
        tr("Windows Cursor (*.cur)") + QStringLiteral(" (*.cur)"),
        tr("Portable Network Graphics (*.png)") + QStringLiteral(" (*.png)"),
        tr("Targa Bitmap (*.tga)") + QStringLiteral(" (*.tga)"),
        tr("Wireless Bitmap (*.wbmp)") + QStringLiteral(" (*.wbmp)"),
        tr("JPEG2000 (*.jp2)") + QStringLiteral(" (*.jp2)"),
        tr("Camera RAW (*.crw;*.raw)") + QStringLiteral(" (*.crw *.raw)"),
        tr("Photoshop PSD (*.psd)") + QStringLiteral(" (*.psd)"),
        tr("Portable Pixmap, GrayMap, BitMap (*.pxm)") + QStringLiteral(" (*.pxm)"),
    };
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
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addStretch(1);
    exif_button_ = makeBarButton("exifButton", QSize(109, 30), tr("EXIF"), {});
    exif_button_->setCaptionPixelSize(14);
    update_button_ = makeBarButton("updateButton", QSize(34, 30), {}, tr("Check update"));
    update_button_->setDrawnPicture(QSize(34, 30), glyphs::Update, true);
    option_button_ = makeBarButton("optionButton", QSize(34, 30), {}, tr("Option"));
    option_button_->setDrawnPicture(QSize(34, 30), glyphs::Options, true);
    help_button_ = makeBarButton("helpButton", QSize(34, 30), {}, tr("Help Center"));
    help_button_->setDrawnPicture(QSize(34, 30), glyphs::Help, true);
    menu_button_ = makeBarButton("menuButton", QSize(34, 30), {}, tr("Menu"));
    menu_button_->setDrawnPicture(QSize(34, 30), glyphs::Menu, true);
    for (auto* b : {exif_button_, update_button_, option_button_, help_button_, menu_button_}) top->addWidget(b);
    layout->addLayout(top);

    // The photo area: empty until photos come in.
    photo_area_ = new QStackedWidget(central);
    photo_area_->setObjectName(QStringLiteral("photoArea"));
    auto* empty = new QLabel(tr("Add photos with Add Files or Add Folder, or drop them here."), photo_area_);
    empty->setObjectName(QStringLiteral("emptyPhotoAreaLabel"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setForegroundRole(QPalette::PlaceholderText);
    photo_area_->addWidget(empty);
    photo_count_ = new QLabel(photo_area_);
    photo_count_->setObjectName(QStringLiteral("photoCountLabel"));
    photo_count_->setAlignment(Qt::AlignCenter);
    photo_area_->addWidget(photo_count_);
    layout->addWidget(photo_area_, 1);

    // Bottom bar.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    add_files_button_ = makeBarButton("addFilesButton", QSize(142, 43), tr("Add Files"), {});
    add_folder_button_ = makeBarButton("addFolderButton", QSize(152, 43), tr("Add Folder"), {});
    clear_button_ = makeBarButton("clearButton", QSize(100, 43), tr("Clear"), {});
    next_button_ = makeBarButton("nextButton", QSize(150, 43), tr("Next"), {});
    bottom->addWidget(add_files_button_);
    bottom->addWidget(add_folder_button_);
    bottom->addWidget(clear_button_);
    bottom->addStretch(1);
    bottom->addWidget(next_button_);
    layout->addLayout(bottom);
    setCentralWidget(central);

    exif_button_->setEnabled(false);
    clear_button_->setEnabled(false);
    next_button_->setEnabled(false);

    // The information menu.
    info_menu_ = new QMenu(this);
    info_menu_->setObjectName(QStringLiteral("infoMenu"));
    info_menu_->addAction(tr("Product Overview"), this, [this] { OpenWebAddress(context_.webSite()); });
    info_menu_->addAction(tr("Support via Email"), this, [this] { OpenWebAddress(context_.supportMail()); });
    info_menu_->addAction(tr("Support via Facebook"), this, [this] { OpenWebAddress(context_.socialPage()); });
    info_menu_->addAction(tr("About"), this, &MainWindow::showAbout);

    settings_ = new SettingsWindow(context_, this);
    updates_ = new UpdateChecker(context_, this);
    connect(updates_, &UpdateChecker::runningChanged, update_button_, [this](bool running) {
        update_button_->setEnabled(!running);
    });

    connect(exif_button_, &QAbstractButton::clicked, this, [this] {
        if (current_ >= 0 && current_ < photos_.size()) emit exifRequested(photos_[current_]);
    });
    connect(update_button_, &QAbstractButton::clicked, this, &MainWindow::checkForUpdate);
    connect(option_button_, &QAbstractButton::clicked, this, &MainWindow::showSettings);
    connect(help_button_, &QAbstractButton::clicked, this, &MainWindow::showHelp);
    connect(menu_button_, &QAbstractButton::clicked, this, [this] {
        info_menu_->popup(menu_button_->mapToGlobal(QPoint(0, 25)));
    });
    connect(add_files_button_, &QAbstractButton::clicked, this, &MainWindow::addFiles);
    connect(add_folder_button_, &QAbstractButton::clicked, this, &MainWindow::addFolder);
    connect(clear_button_, &QAbstractButton::clicked, this, &MainWindow::clearPhotos);
    connect(next_button_, &QAbstractButton::clicked, this, &MainWindow::next);

    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { if (add_files_button_->isEnabled()) addFiles(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { if (add_folder_button_->isEnabled()) addFolder(); });
    shortcut(QKeySequence(Qt::Key_F1), [this] { showHelp(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    updatePhotoArea();
}

MainWindow::~MainWindow() = default;

PictureButton* MainWindow::makeBarButton(const char* name, QSize size, const QString& caption, const QString& hint) {
    auto* button = new PictureButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCaptionPixelSize(15);
    button->setDrawnPicture(size);
    if (!hint.isEmpty()) button->setHint(hint);
    else button->setAccessibleName(caption);
    return button;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    CentreOn(this, nullptr);
    // The daily update check, once the window is on screen.
    QTimer::singleShot(0, updates_, [this] { updates_->startDailyCheck(); });
}

void MainWindow::receivePaths(const QByteArrayList& paths) {
    // During the splash the window is not shown yet; it takes the paths and appears when the splash ends.
    if (isVisible()) {
        if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }
    QStringList names;
    for (const QByteArray& path : paths) names << QFile::decodeName(path);
    if (!names.isEmpty()) addPaths(names);
}

void MainWindow::addPaths(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
            for (const QFileInfo& entry : entries) {
                if (!entry.fileName().startsWith(QLatin1Char('.'))) photos_ << entry.absoluteFilePath();
            }
        } else if (info.exists()) {
            photos_ << info.absoluteFilePath();
        }
    }
    photos_.removeDuplicates();
    if (current_ < 0 && !photos_.isEmpty()) current_ = 0;
    exif_button_->setEnabled(current_ >= 0);
    next_button_->setEnabled(true);
    clear_button_->setEnabled(true);
    updatePhotoArea();
}

void MainWindow::updatePhotoArea() {
    photo_count_->setText(photos_.size() == 1 ? tr("1 photo") : tr("%1 photos").arg(photos_.size()));
    photo_count_->setAccessibleName(photo_count_->text());
    photo_area_->setCurrentIndex(photos_.isEmpty() ? 0 : 1);
}

void MainWindow::addFiles() {
    QString start = QString::fromStdString(context_.settings.OpenPicDir());
    if (!QFileInfo(start).isDir()) start = ToQString(context_.dataDir / "MyPhoto");
    if (!QFileInfo(start).isDir()) start = ToQString(context_.dataDir);
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add Files"), start, PhotoFilters().join(QStringLiteral(";;")));
    if (files.isEmpty()) return;
    context_.settings.SetOpenPicDir(QFile::encodeName(QFileInfo(files.first()).absolutePath()).toStdString());
    addPaths(files);
    activateWindow();
}

void MainWindow::addFolder() {
    const QString remembered = QString::fromStdString(context_.settings.Directory());
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Please Select Folder..."), remembered);
    if (folder.isEmpty()) return;
    QString stored = folder;
    if (!stored.endsWith(QLatin1Char('/'))) stored += QLatin1Char('/');
    context_.settings.SetDirectory(QFile::encodeName(stored).toStdString());
    addPaths({folder});
    activateWindow();
}

void MainWindow::clearPhotos() {
    photos_.clear();
    current_ = -1;
    exif_button_->setEnabled(false);
    clear_button_->setEnabled(false);
    updatePhotoArea();
}

void MainWindow::next() {
    if (photos_.isEmpty()) {
        ShowMessage(this, tr("      Tip: Please add images first."), MessageButtons::kOkOnly);
        return;
    }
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
    settings_->exec();
}

void MainWindow::showHelp() {
    HelpWindow help(context_, this);
    CentreOn(&help, this);
    help.exec();
}

void MainWindow::showAbout() {
    AboutWindow about(context_, this);
    CentreOn(&about, this);
    about.exec();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && add_files_button_->isEnabled()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    // Dropped folders are not taken: only files.
    QStringList files;
    for (const QString& p : paths) {
        if (QFileInfo(p).isFile()) files << p;
    }
    addPaths(files);
}

}  // namespace lumetra::app
