/*
 * Shows a modal gallery of pictures from the program folders and an optional user folder as a grid
 * of fixed-size squares, and reports the picked file. Each listing starts one worker thread that
 * decodes the files in turn and posts every square back to the GUI thread, tagged with a
 * generation number so posts from an earlier listing are dropped. files_ and the grid's squares
 * stay index-aligned: a file whose square cannot be drawn is erased from both. While drawing, OK,
 * Add, Delete and the highlight are off, and closing only asks the worker to stop.
 */
#include "app/gallery/gallery_dialog.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <system_error>

#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/base/error.h"
#include "core/codecs/decode.h"
#include "core/thumbnails/gallery_grid.h"
#include "core/thumbnails/gallery_thumbnail.h"

namespace lumetra::app {

namespace fs = std::filesystem;
using thumbnails::kGallerySquare;

namespace {

// The square of one file, or a null image when it cannot be decoded (or, for patterns, has no
// transparency).
QImage DrawSquare(const fs::path& path, bool patterns_only) {
    // Any std::exception from decoding or building the square becomes a null image, so one bad
    // file does not end the worker's loop.
    try {
        codecs::DecodedImage picture = codecs::Decode(path);
        if (picture.bitmap.empty()) return {};
        // In patterns mode a picture without an alpha channel is turned away like an unreadable
        // one.
        if (patterns_only && !picture.has_alpha()) return {};
        return ToQImage(thumbnails::BuildGallerySquare(std::move(picture)));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------- grid

GalleryGrid::GalleryGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("galleryGrid"));
    setAccessibleName(tr("Pictures"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    updateHeight();
}

// The column count follows the current width, so positions, hit tests and height change after a
// resize.
int GalleryGrid::columns() const { return thumbnails::GalleryColumnsFor(width()); }

QRect GalleryGrid::squareRect(int index) const {
    const IntPoint p = thumbnails::GallerySquareOrigin(index, columns());
    return QRect(p.x, p.y, kGallerySquare, kGallerySquare);
}

void GalleryGrid::setSelected(int index) {
    // Out-of-range or unchanged indices are ignored, so selectionChanged fires only on a real
    // move.
    if (index < 0 || index >= count() || index == selected_) return;
    selected_ = index;
    update();
    emit selectionChanged(index);
}

void GalleryGrid::setCount(int n) {
    // Every square starts as a null image to be filled in later; a negative count is treated as
    // zero.
    squares_.assign(size_t(std::max(n, 0)), QImage());
    selected_ = 0;
    updateHeight();
    update();
}

void GalleryGrid::setSquare(int index, const QImage& square) {
    if (index < 0 || index >= count()) return;
    squares_[size_t(index)] = square;
    update(squareRect(index));
}

void GalleryGrid::removeSquare(int index) {
    if (index < 0 || index >= count()) return;
    squares_.erase(squares_.begin() + index);
    // The selection is not shifted by the removal, only pulled back when past the end: five
    // squares with 4 selected, remove 4, and 3 is selected; with none left it is 0.
    if (selected_ >= count()) selected_ = std::max(0, count() - 1);
    updateHeight();
    update();
}

void GalleryGrid::appendSquare(const QImage& square) {
    squares_.push_back(square);
    updateHeight();
    update();
}

void GalleryGrid::setShowSelection(bool show) {
    showSelection_ = show;
    update();
}

// A minimum height lets the widget-resizable scroll area grow the grid to hold every row.
void GalleryGrid::updateHeight() { setMinimumHeight(thumbnails::GalleryGridHeight(count(), columns())); }

void GalleryGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateHeight();
}

void GalleryGrid::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    for (int i = 0; i < count(); ++i) {
        const QRect r = squareRect(i);
        if (!r.intersects(event->rect())) continue;
        if (!squares_[size_t(i)].isNull()) p.drawImage(r.topLeft(), squares_[size_t(i)]);
    }
    // The highlight is drawn only while no worker is drawing, as choosing is refused then.
    if (showSelection_ && selected_ < count()) {
        const QRect r = squareRect(selected_);
        // A translucent fill (alpha 80) and a 2-pixel border inset to stay inside the square; with
        // focus, a dotted frame further in.
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(80);
        p.fillRect(r, fill);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
            p.drawRect(r.adjusted(3, 3, -4, -4));
        }
    }
}

void GalleryGrid::mousePressEvent(QMouseEvent* event) {
    // Right clicks never change the selection; presses for which the hit test gives a negative
    // index are ignored.
    if (event->button() == Qt::RightButton) return;
    const QPoint pos = event->position().toPoint();
    const int index = thumbnails::GalleryHitTest(pos.x(), pos.y(), count(), columns());
    if (index >= 0) setSelected(index);
}

void GalleryGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    const QPoint pos = event->position().toPoint();
    const int index = thumbnails::GalleryHitTest(pos.x(), pos.y(), count(), columns());
    if (index >= 0) emit activated(index);
}

void GalleryGrid::keyPressEvent(QKeyEvent* event) {
    const int cols = columns();
    int next = selected_;
    switch (event->key()) {
        case Qt::Key_Left: next = selected_ - 1; break;
        case Qt::Key_Right: next = selected_ + 1; break;
        // Up and Down move a row by the column count: with 6 columns and square 2 selected, Up
        // gives -4 and setSelected ignores it.
        case Qt::Key_Up: next = selected_ - cols; break;
        case Qt::Key_Down: next = selected_ + cols; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = count() - 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selected_ < count()) emit activated(selected_);
            return;
        default: QWidget::keyPressEvent(event); return;
    }
    setSelected(next);
}

// -------------------------------------------------------------------------------------------------- dialog

GalleryDialog::GalleryDialog(GalleryFolders folders, QWidget* owner) : QDialog(owner), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("galleryWindow"));
    setWindowTitle(tr("Logo gallery"));
    setModal(true);
    resize(474, 550);
    pool_.setMaxThreadCount(1);

    auto* layout = new QVBoxLayout(this);
    // The grid takes the window's width: six columns at the default size.
    layout->setContentsMargins(2, 2, 2, 8);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("galleryScrollArea"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_ = new GalleryGrid(scroll_);
    scroll_->setWidget(grid_);
    // Each wheel notch moves one row of squares.
    scroll_->verticalScrollBar()->setSingleStep(thumbnails::kGalleryRowPitch / 3);
    layout->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 0);
    add_ = new QPushButton(tr("Add"), this);
    add_->setObjectName(QStringLiteral("galleryAddButton"));
    delete_ = new QPushButton(tr("Delete"), this);
    delete_->setObjectName(QStringLiteral("galleryDeleteButton"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("galleryOkButton"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("galleryCancelButton"));
    ok_->setDefault(true);
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    // The selected file's name becomes the grid's accessible description; the bounds check covers
    // a selection no file backs, such as index 0 of an empty list.
    connect(grid_, &GalleryGrid::selectionChanged, this, [this](int index) {
        grid_->setAccessibleDescription(index >= 0 && size_t(index) < files_.size()
                                            ? ToQString(files_[size_t(index)].filename())
                                            : QString());
        updateButtons();
    });
    connect(grid_, &GalleryGrid::activated, this, [this](int) { chooseSelected(); });
    connect(ok_, &QPushButton::clicked, this, &GalleryDialog::chooseSelected);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(add_, &QPushButton::clicked, this, &GalleryDialog::askAdd);
    connect(delete_, &QPushButton::clicked, this, &GalleryDialog::askDelete);
    updateButtons();
}

GalleryDialog::~GalleryDialog() {
    // The worker posts to this window; it must be gone before the window is.
    if (stop_) stop_->store(true);
    worker_.waitForFinished();
}

QStringList GalleryDialog::files() const {
    QStringList out;
    for (const fs::path& f : files_) out << ToQString(f);
    return out;
}

void GalleryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each opening lists the folders again; a window restored from the task bar keeps its grid.
    if (event->spontaneous()) return;
    // A pick from an earlier opening must not be reported again.
    choice_.clear();
    rebuild();
}

void GalleryDialog::done(int result) {
    // Closing while the worker draws only asks it to stop; the window stays until it has.
    if (drawing_ && result != QDialog::Accepted) {
        stopDrawing();
        return;
    }
    if (result != QDialog::Accepted) choice_.clear();
    stopDrawing();
    QDialog::done(result);
}

void GalleryDialog::stopDrawing() {
    if (stop_) stop_->store(true);
}

void GalleryDialog::rebuild() {
    // The running worker is told to stop and then awaited, so at most one worker is running when
    // the new one starts.
    stopDrawing();
    worker_.waitForFinished();  // it only reads files and posts, so this is short
    // Posts already queued by the old worker carry the old number and are dropped by squareReady
    // and drawingEnded.
    ++generation_;
    files_ = thumbnails::GalleryFiles([this] {
        auto folders = folders_.programFolders;
        if (!folders_.userFolder.empty()) folders.push_back(folders_.userFolder);
        return folders;
    }());
    scroll_->verticalScrollBar()->setValue(0);
    grid_->setCount(int(files_.size()));
    grid_->setShowSelection(false);
    grid_->setEnabled(!files_.empty());
    // With nothing to draw no worker starts, but drawingFinished is still emitted for listeners
    // waiting on it.
    if (files_.empty()) {
        drawing_ = false;
        updateButtons();
        emit drawingFinished();
        return;
    }
    drawing_ = true;
    updateButtons();
    // Each run gets a fresh stop flag held by shared pointer, so the worker keeps its own after a
    // later rebuild replaces stop_.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    const quint64 generation = generation_;
    const bool patterns = folders_.patternsOnly;
    // The worker gets a copy of the list because squareReady erases from files_ on the GUI thread
    // while it runs.
    const std::vector<fs::path> files = files_;
    // Both rebuild and the destructor wait for this worker before the list or the window goes.
    worker_ = QtConcurrent::run(&pool_, [this, stop, generation, patterns, files] {
        for (const fs::path& file : files) {
            if (stop->load()) break;
            QImage square = DrawSquare(file, patterns);
            const QString path = ToQString(file);
            // Results are matched by path rather than index, since earlier erasures shift the
            // indices in files_.
            QMetaObject::invokeMethod(this, [this, generation, path, square] { squareReady(generation, path, square); },
                                      Qt::QueuedConnection);
        }
        // The end notice follows the last square, also after a stop, so it is handled after every
        // square this run posted.
        QMetaObject::invokeMethod(this, [this, generation] { drawingEnded(generation); }, Qt::QueuedConnection);
    });
}

void GalleryDialog::squareReady(quint64 generation, const QString& path, const QImage& square) {
    // A post from an earlier listing is dropped, as is a file no longer in the list.
    if (generation != generation_) return;
    const fs::path file = ToPath(path);
    auto it = std::find(files_.begin(), files_.end(), file);
    if (it == files_.end()) return;
    const int index = int(it - files_.begin());
    if (square.isNull()) {
        // A picture that cannot be decoded is left out; the others are still drawn.
        files_.erase(it);
        grid_->removeSquare(index);
        return;
    }
    grid_->setSquare(index, square);
}

void GalleryDialog::drawingEnded(quint64 generation) {
    if (generation != generation_) return;
    drawing_ = false;
    // Squares the stop left undrawn are not offered.
    for (int i = grid_->count() - 1; i >= 0; --i) {
        // Walking from the end means each erase only shifts squares already checked.
        if (grid_->square(i).isNull()) {
            files_.erase(files_.begin() + i);
            grid_->removeSquare(i);
        }
    }
    grid_->setEnabled(!files_.empty());
    grid_->setShowSelection(!files_.empty());
    // The selection is in range here: setCount reset it to 0 and removeSquare pulls it back inside
    // the list.
    grid_->setAccessibleDescription(files_.empty() ? QString()
                                                   : ToQString(files_[size_t(grid_->selected())].filename()));
    updateButtons();
    emit drawingFinished();
}

bool GalleryDialog::isUserFile(int index) const {
    // Only files whose folder is the same directory as the user folder count; in the error-code
    // form, a missing folder gives false.
    if (index < 0 || size_t(index) >= files_.size() || folders_.userFolder.empty()) return false;
    std::error_code ec;
    return fs::equivalent(files_[size_t(index)].parent_path(), folders_.userFolder, ec);
}

void GalleryDialog::updateButtons() {
    const bool idle = !drawing_;
    // Every button but Cancel needs the worker idle; Add also needs a user folder, Delete a
    // selected picture inside it.
    ok_->setEnabled(idle && !files_.empty());
    add_->setEnabled(idle && !folders_.userFolder.empty());
    delete_->setEnabled(idle && isUserFile(grid_->selected()));
}

void GalleryDialog::chooseSelected() {
    if (drawing_ || files_.empty()) return;
    const int index = grid_->selected();
    if (index < 0 || size_t(index) >= files_.size()) return;
    choice_ = ToQString(files_[size_t(index)]);
    accept();
}

void GalleryDialog::askAdd() {
    if (drawing_) return;
    OpenPictureFile(this, tr("Pictures %1").arg(QLatin1String(kPictureFilter)), [this](const QString& path) {
        addPicture(path);
    });
}

void OpenGallery(const GalleryFolders& folders, QWidget* owner, GalleryChosen chosen) {
    // The dialog deletes itself on close and open() returns at once; chosen runs only for OK with
    // a non-empty choice. Window modality replaces the constructor's application modality.
    auto* gallery = new GalleryDialog(folders, owner);
    gallery->setAttribute(Qt::WA_DeleteOnClose);
    gallery->setWindowModality(Qt::WindowModal);
    QObject::connect(gallery, &QDialog::finished, gallery, [gallery, chosen](int result) {
        if (result == QDialog::Accepted && !gallery->choice().isEmpty()) chosen(gallery->choice(), gallery->files());
    });
    gallery->open();
}

bool GalleryDialog::addPicture(const QString& path) {
    if (drawing_ || folders_.userFolder.empty()) return false;
    const fs::path source = ToPath(path);
    std::error_code ec;
    fs::create_directories(folders_.userFolder, ec);
    const fs::path folder = folders_.userFolder;
    // The name comes from the file count and source; anything already at a name, even a dangling
    // link, marks it as taken.
    const std::string name = thumbnails::GalleryAddedName(files_.size(), source, [&folder](const std::string& n) {
        std::error_code e;
        return fs::exists(fs::symlink_status(folder / n, e));
    });
    // The square is drawn before copying, so an unaccepted extension or unreadable picture is
    // reported and never copied.
    const QImage square = thumbnails::GalleryAcceptsExtension(source.extension().string())
                              ? DrawSquare(source, folders_.patternsOnly)
                              : QImage();
    if (square.isNull()) {
        OpenMessage(this, tr("The picture cannot be read."), MessageButtons::kOkOnly);
        return false;
    }
    const fs::path target = folder / name;
    // With copy_options::none an existing target makes the copy fail, so nothing is overwritten.
    if (!fs::copy_file(source, target, fs::copy_options::none, ec)) {
        OpenMessage(this, tr("The picture cannot be copied to %1.").arg(ToQString(target)), MessageButtons::kOkOnly);
        return false;
    }
    // Appending to both keeps files_ and the grid aligned; the new square is then selected and
    // scrolled into view.
    files_.push_back(target);
    grid_->appendSquare(square);
    grid_->setEnabled(true);
    grid_->setShowSelection(true);
    grid_->setSelected(grid_->count() - 1);
    scroll_->ensureWidgetVisible(grid_, 0, 0);
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    updateButtons();
    return true;
}

void GalleryDialog::askDelete() {
    const int index = grid_->selected();
    if (drawing_ || !isUserFile(index)) return;
    auto* question = new QMessageBox(QMessageBox::Question, tr("Tips"), tr("Delete this logo from the gallery?"),
                                     QMessageBox::Yes | QMessageBox::No, this);
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The path is taken now, so a selection change while the question is open does not change
    // which file is removed.
    const fs::path file = files_[size_t(index)];
    connect(question, &QMessageBox::finished, this, [this, question, file](int) {
        // Only Yes deletes, and not if drawing began while the question was open.
        if (question->standardButton(question->clickedButton()) != QMessageBox::Yes || drawing_) return;
        std::error_code ec;
        if (!fs::remove(file, ec) || ec) {
            OpenMessage(this, tr("The picture cannot be deleted."), MessageButtons::kOkOnly);
            return;
        }
        const int scrolled = scroll_->verticalScrollBar()->value();
        rebuild();
        scroll_->verticalScrollBar()->setValue(scrolled);
    });
    question->open();
}

}  // namespace lumetra::app
