/*
 * Shows the photos of a batch::PhotoList one at a time in a panel that slides over the list's
 * area, with exit, remove, next and previous buttons and a frame counter for animations. Pictures
 * are decoded on a shared two-thread pool at the canvas's pixel size. Each request gets a Slot
 * holding a ticket, the box it was read for and a cancel flag shared with the job, and arrived()
 * accepts a result only while that id's slot has the same ticket and is not cancelled. Only the
 * shown photo and its two neighbours keep slots. The viewer never changes the list itself: it asks
 * for removal through removeRequested, and syncWithList and photoChanged keep it in step with the
 * list.
 */
#include "app/photos/photo_viewer.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QThreadPool>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/common/qt_interop.h"
#include "app/controls/picture_button.h"
#include "app/common/app_context.h"
#include "core/thumbnails/viewer_picture.h"

namespace lumetra::app {

namespace {

// fitToArea places the buttons 55 px apart, which leaves 2 px between these 53-px squares.
constexpr int kButtonSide = 53;
constexpr int kButtonColumn = 56;     // the buttons' strip along the right edge
constexpr int kGrowDuration = 260;    // ms from nothing to the whole width
constexpr int kShrinkDuration = 90;   // closing is three times as quick

// The decoders for the viewer: the shown photo first, then its neighbours; two at a time at most.
QThreadPool& ViewerPool() {
    // Created on first use; a function-local static is initialised only once, even when first
    // reached from several threads.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives as long as the program
        p->setMaxThreadCount(2);
        p->setObjectName(QStringLiteral("viewerPool"));
        return p;
    }();
    return *pool;
}

QImage ToImage(const Bitmap& bmp) {
    // Every frame the viewer keeps is 32-bit RGB, whatever the bitmap's layout.
    return WrapAsQImage(bmp).convertToFormat(QImage::Format_RGB32);
}

// Taking the photo off the list (the file stays where it is): a picture with a minus sign, not a bin, which
// would promise to delete the file.
void RemoveFromListGlyph(QPainter& p, const QRectF& r, const QColor& c) {
    // s is half the box's shorter side, so the glyph scales with the button. A 40×40 box gives s =
    // 20 and a pen width of max(1.5, 2.4) = 2.4.
    const qreal s = std::min(r.width(), r.height()) * 0.5;
    const QPointF m = r.center();
    QPen pen(c, std::max<qreal>(1.5, s * 0.12));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The frame is 1.3 s wide and 1.1 s tall, set left of and above the centre to leave room for
    // the sign. With s = 20 it spans from m.x − 19 to m.x + 7.
    const QRectF picture(m.x() - s * 0.95, m.y() - s * 0.7, s * 1.3, s * 1.1);
    p.drawRect(picture);
    p.drawPolyline(QPolygonF({picture.bottomLeft() + QPointF(s * 0.12, -s * 0.12), picture.center() + QPointF(-s * 0.1, s * 0.05),
                              picture.bottomRight() + QPointF(-s * 0.15, -s * 0.3)}));
    // Below the picture's corner, clear of it, and inside the glyph's box with its rounded ends.
    const QPointF sign(m.x() + s * 0.55, m.y() + s * 0.75);
    // The minus sign is drawn 1.4 times thicker than the frame.
    pen.setWidthF(pen.widthF() * 1.4);
    p.setPen(pen);
    p.drawLine(sign - QPointF(s * 0.25, 0), sign + QPointF(s * 0.25, 0));
}

void LeftArrowGlyph(QPainter& p, const QRectF& r, const QColor& c) {
    // The right arrow is mirrored about the box's vertical centre line (move to the centre, flip
    // x, move back). save/restore keeps the flip from affecting later painting.
    p.save();
    p.translate(r.center());
    p.scale(-1, 1);
    p.translate(-r.center());
    glyphs::Arrow(p, r, c);
    p.restore();
}

}  // namespace

// The picture area: black, the picture centred at its own size (it is read shrunk to fit already).
class ViewerCanvas : public QWidget {
public:
    explicit ViewerCanvas(PhotoViewer* viewer) : QWidget(viewer), viewer_(viewer) {
        setObjectName(QStringLiteral("viewerPicture"));
        setAccessibleName(PhotoViewer::tr("Photo"));
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent fills the whole rectangle black, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setImage(const QImage& image, const QString& message = {}) {
        image_ = image;
        message_ = message;
        update();
    }
    const QString& message() const { return message_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (image_.isNull()) {
            // A photo that cannot be read says why.
            p.setPen(Qt::white);
            p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, message_);
            return;
        }
        // This is the logical size: display() set the image's ratio to the canvas's, so a
        // 2000-pixel-wide frame at ratio 2 covers 1000 logical pixels.
        QSizeF size = image_.deviceIndependentSize();
        // After the view shrank and before the picture is read again for it, the picture is drawn smaller.
        if (size.width() > width() || size.height() > height()) size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        // Whole pixels: a picture shown at its own size stays sharp.
        const QRectF target(QPointF(std::floor((width() - size.width()) / 2), std::floor((height() - size.height()) / 2)), size);
        // Smoothing matters only when the picture is drawn scaled down.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Emitted on the viewer's behalf. Nothing is emitted while no photo is shown, and the
        // event still goes on to QWidget.
        if (event->button() == Qt::RightButton && viewer_->shownPhoto())
            emit viewer_->contextMenuRequested(*viewer_->shownPhoto(), event->globalPosition().toPoint());
        QWidget::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The mouse opens the menu when its button is released, above; this is the keyboard's menu key.
        if (event->reason() == QContextMenuEvent::Keyboard && viewer_->shownPhoto())
            emit viewer_->contextMenuRequested(*viewer_->shownPhoto(), mapToGlobal(rect().center()));
    }

private:
    PhotoViewer* viewer_;
    QImage image_;
    QString message_;
};

// What a decode job hands back to the user-interface thread: the id and ticket to match against
// the current slot, the frames, the frame interval, and the error text if the load threw.
struct PhotoViewer::Loaded {
    batch::PhotoId id = 0;
    quint64 ticket = 0;
    std::vector<QImage> frames;
    int interval_ms = 0;
    QString error;
};

// The viewer's record of one requested picture: the ticket of its latest request, the device-pixel
// box it was asked for, the cancel flag, and the result once ready.
struct PhotoViewer::Slot {
    quint64 ticket = 0;
    QSize box;
    // Held through a shared_ptr so the job can still read the flag after the viewer has dropped
    // the slot.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    bool ready = false;
    std::vector<QImage> frames;
    int interval_ms = 0;
    QString error;
};

// The viewer lies beside the area, over it, rather than inside it: a stacked or scrolled area shows only its
// own pages to the accessibility tree, so a panel inside it would not be seen there.
PhotoViewer::PhotoViewer(const batch::PhotoList& list, QWidget* area)
    : QWidget(area->parentWidget() ? area->parentWidget() : area), list_(list), area_(area) {
    setObjectName(QStringLiteral("photoViewer"));
    setAccessibleName(tr("Full Screen"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Hidden until openPhoto; the panel then grows from width 0.
    hide();

    content_ = new QWidget(this);
    canvas_ = new ViewerCanvas(this);
    // The canvas is constructed with the viewer as its viewer_ and then moved under content_,
    // which holds the picture and the buttons.
    canvas_->setParent(content_);

    auto make_button = [this](const char* name, const QString& hint, GlyphPainter glyph) {
        auto* b = new PictureButton(content_);
        b->setObjectName(QLatin1String(name));
        b->setDrawnPicture(QSize(kButtonSide, kButtonSide), std::move(glyph), true);
        b->setHint(hint);
        // The filter lets the viewer's keys reach it while a button has the focus.
        b->installEventFilter(this);
        return b;
    };
    exit_button_ = make_button("exitFullScreenButton", tr("Exit full screen"), glyphs::Cross);
    delete_button_ = make_button("deletePhotoButton", tr("Remove from the list"), RemoveFromListGlyph);
    next_button_ = make_button("nextPhotoButton", tr("Next"), glyphs::Arrow);
    previous_button_ = make_button("previousPhotoButton", tr("Previous"), LeftArrowGlyph);
    frame_label_ = new QLabel(QStringLiteral("0"), content_);
    frame_label_->setObjectName(QStringLiteral("frameCounterLabel"));
    frame_label_->setAccessibleName(tr("Frame"));
    frame_label_->setAlignment(Qt::AlignCenter);
    frame_label_->hide();  // only animations have frames to count
    canvas_->installEventFilter(this);

    connect(exit_button_, &QAbstractButton::clicked, this, &PhotoViewer::closeViewer);
    connect(delete_button_, &QAbstractButton::clicked, this, &PhotoViewer::deleteShown);
    connect(next_button_, &QAbstractButton::clicked, this, &PhotoViewer::showNext);
    connect(previous_button_, &QAbstractButton::clicked, this, &PhotoViewer::showPrevious);

    slide_ = new QVariantAnimation(this);
    // Only the width is animated; the height is kept.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& width) {
        resize(width.toInt(), height());
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        // The direction is read from open_, not from the animation, so a panel closed during its
        // opening slide ends hidden.
        if (open_) {
            fitToArea();  // the area may have changed size while the panel grew
            emit opened();
        } else {
            hide();
            emit closed();
        }
    });

    animation_timer_.setObjectName(QStringLiteral("gifTimer"));
    connect(&animation_timer_, &QTimer::timeout, this, &PhotoViewer::tick);
    // After the window was resized, the pictures are read again for the new size once it settles.
    refit_timer_.setSingleShot(true);
    // Each Resize of the area restarts the timer, so a drag that resizes every few milliseconds
    // causes one reload 150 ms after the last.
    refit_timer_.setInterval(150);
    connect(&refit_timer_, &QTimer::timeout, this, [this] {
        if (!open_ || !shown_) return;
        // All slots are cancelled and dropped, so show() requests the shown photo at the new box
        // and prefetchAround requests its neighbours. The same photo is not blanked, so the old
        // picture stays until the new one arrives.
        for (auto& slot : slots_) slot->cancelled->store(true);
        slots_.clear();
        show(*shown_);
    });

    setButtonStates();
    // The area's resize and move events drive fitToArea through eventFilter.
    area->installEventFilter(this);
}

PhotoViewer::~PhotoViewer() {
    // Setting the shared flags makes any job that has not started decoding return at once.
    for (auto& slot : slots_) slot->cancelled->store(true);
}

QImage PhotoViewer::shownImage() const { return canvas_->image(); }

QString PhotoViewer::shownError() const { return canvas_->message(); }

bool PhotoViewer::pictureReady(batch::PhotoId id) const {
    const auto slot = slots_.value(id);
    return slot && slot->ready;
}

int PhotoViewer::frameCount() const {
    const auto slot = shown_ ? slots_.value(*shown_) : nullptr;
    return slot && slot->ready ? static_cast<int>(slot->frames.size()) : 0;
}

int PhotoViewer::animationInterval() const {
    const auto slot = shown_ ? slots_.value(*shown_) : nullptr;
    return slot && slot->ready ? slot->interval_ms : 0;
}

// In device pixels: an 800×600 canvas at ratio 1.5 gives a 1200×900 box, the size pictures are
// decoded for.
QSize PhotoViewer::box() const { return canvas_->size() * canvas_->devicePixelRatioF(); }

void PhotoViewer::fitToArea() {
    if (!area_) return;
    const QSize size = area_->size();
    // The viewer is a child of the area's parent when there is one, so it sits at the area's
    // position; otherwise it is inside the area at 0,0.
    move(parentWidget() == area_ ? QPoint(0, 0) : area_->pos());
    // While sliding, only the height follows the area and the width is left to the animation; a
    // closed, still panel keeps its width.
    if (slide_->state() != QAbstractAnimation::Running) resize(open_ ? size.width() : width(), size.height());
    else resize(width(), size.height());
    content_->setGeometry(0, 0, size.width(), size.height());
    // The picture takes everything but the 56-px column. A 1000-px area gives a 944-px canvas and
    // buttons at x = 944 + 1 = 945.
    const int column_x = std::max(0, size.width() - kButtonColumn);
    canvas_->setGeometry(0, 0, column_x, size.height());
    const int x = column_x + (kButtonColumn - kButtonSide) / 2;
    exit_button_->setGeometry(x, 0, kButtonSide, kButtonSide);
    delete_button_->setGeometry(x, 55, kButtonSide, kButtonSide);
    next_button_->setGeometry(x, 110, kButtonSide, kButtonSide);
    previous_button_->setGeometry(x, 165, kButtonSide, kButtonSide);
    frame_label_->setGeometry(column_x, 300, kButtonColumn, 24);
}

void PhotoViewer::openPhoto(batch::PhotoId id) {
    // An id not in the list neither opens the viewer nor changes the photo shown.
    if (!list_.Find(id)) return;
    if (!open_) {
        open_ = true;
        emit openingChanged(true);
        fitToArea();
        // A hidden panel starts at width 0 so the slide starts from nothing.
        if (!isVisible()) resize(0, height());
        QWidget::show();
        raise();
        // Stopping first replaces any running slide. The start value is the current width, so
        // opening during a close continues from where the panel is.
        slide_->stop();
        slide_->setStartValue(width());
        slide_->setEndValue(area_ ? area_->width() : width());
        slide_->setDuration(kGrowDuration);
        slide_->start();
    }
    // The canvas takes the focus so the arrow, Delete and Escape keys reach the viewer.
    canvas_->setFocus(Qt::OtherFocusReason);
    show(id);
}

void PhotoViewer::closeViewer() {
    if (!open_) return;
    open_ = false;
    emit openingChanged(false);
    stopAnimation();
    // Jobs are cancelled and slots dropped, so reopening reads every picture again.
    for (auto& slot : slots_) slot->cancelled->store(true);
    slots_.clear();
    shown_.reset();
    canvas_->setImage({});
    slide_->stop();
    slide_->setStartValue(width());
    slide_->setEndValue(0);
    slide_->setDuration(kShrinkDuration);
    slide_->start();
}

void PhotoViewer::show(batch::PhotoId id) {
    const auto index = list_.IndexOf(id);
    if (!index) return;
    stopAnimation();
    // same_photo keeps the current picture on screen while the same photo is read again, instead
    // of blanking it.
    const bool same_photo = shown_ == id;
    shown_ = id;
    shown_index_ = *index;
    canvas_->setAccessibleDescription(QString::fromStdString(list_.entries()[*index].name));
    setButtonStates();
    const auto slot = slots_.value(id);
    // A slot counts only if it was read for the current box; one read for another size is replaced
    // by request().
    if (slot && slot->box == box()) {
        if (slot->ready) display(*slot);
        else if (!same_photo) canvas_->setImage({});
    } else {
        if (!same_photo) canvas_->setImage({});
        request(id);
    }
    // The shown photo's job is queued before its neighbours' jobs, which prefetchAround queues.
    prefetchAround(*index);
}

void PhotoViewer::setButtonStates() {
    // For index 0 of 3 photos, next is enabled and previous is disabled.
    const bool any = open_ && shown_ && list_.size() > 0;
    delete_button_->setEnabled(any);
    next_button_->setEnabled(any && shown_index_ + 1 < list_.size());
    previous_button_->setEnabled(any && shown_index_ > 0);
}

void PhotoViewer::request(batch::PhotoId id) {
    const batch::PhotoEntry* entry = list_.Find(id);
    if (!entry) return;
    // A new request for the same id cancels the older job, and its fresh ticket makes arrived()
    // drop any result the old job still delivers.
    if (const auto old = slots_.value(id)) old->cancelled->store(true);
    auto slot = std::make_shared<Slot>();
    slot->ticket = next_ticket_++;
    slot->box = box();
    slots_.insert(id, slot);

    // The watcher belongs to the viewer and is deleted later, after its result has been copied.
    auto* watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher] {
        const Loaded loaded = watcher->result();
        watcher->deleteLater();
        arrived(loaded);
    });
    // Path and box are copied into the job so it reads neither the list nor the slot on the
    // worker.
    const std::filesystem::path path = entry->path;
    const QSize box = slot->box;
    watcher->setFuture(QtConcurrent::run(&ViewerPool(), [id, ticket = slot->ticket, path, box,
                                                         cancelled = slot->cancelled] {
        Loaded loaded;
        loaded.id = id;
        loaded.ticket = ticket;
        if (cancelled->load()) return loaded;  // the viewer has moved on
        try {
            thumbnails::ViewerPicture picture = thumbnails::LoadViewerPicture(path, box.width(), box.height());
            loaded.interval_ms = picture.interval_ms;
            loaded.frames.reserve(picture.frames.size());
            for (Bitmap& frame : picture.frames) {
                loaded.frames.push_back(ToImage(frame));
                // Each Bitmap is emptied right after its conversion, rather than when the whole
                // picture is destroyed.
                frame = Bitmap();
            }
        } catch (const std::exception& e) {
            // A failed load delivers no frames and an error text, which the canvas shows in place
            // of the picture.
            loaded.error = QString::fromUtf8(e.what());
        }
        return loaded;
    }));
}

void PhotoViewer::arrived(const Loaded& loaded) {
    const auto slot = slots_.value(loaded.id);
    // For example, ticket 7 was replaced by ticket 9 for a new box: result 7 arrives, 7 ≠ 9, and
    // it is dropped.
    if (!slot || slot->ticket != loaded.ticket || slot->cancelled->load()) return;  // stale
    slot->ready = true;
    slot->frames = loaded.frames;
    slot->interval_ms = loaded.interval_ms;
    slot->error = loaded.error;
    // A neighbour's result is only stored; it is displayed when the user moves to that photo.
    if (shown_ == loaded.id) display(*slot);
}

void PhotoViewer::display(const Slot& slot) {
    stopAnimation();
    frame_ = 0;
    frame_label_->setText(QStringLiteral("0"));
    // The counter appears only when there is more than one frame.
    frame_label_->setVisible(slot.frames.size() > 1);
    QImage first = slot.frames.empty() ? QImage() : slot.frames.front();
    // Giving the image the canvas's ratio makes paintEvent's logical size match the canvas.
    first.setDevicePixelRatio(canvas_->devicePixelRatioF());
    canvas_->setImage(first, slot.error);
    // An animation runs only with two or more frames and a positive interval; otherwise the first
    // frame stays.
    if (slot.frames.size() > 1 && slot.interval_ms > 0) animation_timer_.start(slot.interval_ms);
    if (shown_) emit pictureShown(*shown_);
}

void PhotoViewer::prefetchAround(size_t index) {
    const auto& entries = list_.entries();
    // One to three ids are kept: the shown photo and whichever neighbours exist.
    QList<batch::PhotoId> wanted{entries[index].id};
    if (index > 0) wanted.append(entries[index - 1].id);
    if (index + 1 < entries.size()) wanted.append(entries[index + 1].id);
    // Slots for any other photo are cancelled and removed.
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (!wanted.contains(it.key())) {
            it.value()->cancelled->store(true);
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
    for (batch::PhotoId id : wanted) {
        const auto slot = slots_.value(id);
        // A neighbour is requested when it has no slot or was read for another box.
        if (!slot || slot->box != box()) request(id);
    }
}

void PhotoViewer::stopAnimation() { animation_timer_.stop(); }

void PhotoViewer::tick() {
    if (!shown_) return;
    const auto slot = slots_.value(*shown_);
    if (!slot || slot->frames.size() < 2) return;
    // The frame index wraps around; with 3 frames it goes 0, 1, 2, 0. The counter shows this index
    // from 0.
    frame_ = (frame_ + 1) % static_cast<int>(slot->frames.size());
    frame_label_->setText(QString::number(frame_));
    QImage frame = slot->frames[static_cast<size_t>(frame_)];
    frame.setDevicePixelRatio(canvas_->devicePixelRatioF());
    canvas_->setImage(frame);
    emit frameShown(frame_);
}

void PhotoViewer::showNext() {
    if (!shown_) return;
    const auto index = list_.IndexOf(*shown_);
    // At the last photo nothing happens, so the next command does not wrap around.
    if (!index || *index + 1 >= list_.size()) return;
    const batch::PhotoId id = list_.entries()[*index + 1].id;
    show(id);
    emit currentPhotoChanged(id);
}

void PhotoViewer::showPrevious() {
    if (!shown_) return;
    const auto index = list_.IndexOf(*shown_);
    if (!index || *index == 0) return;
    const batch::PhotoId id = list_.entries()[*index - 1].id;
    show(id);
    emit currentPhotoChanged(id);
}

void PhotoViewer::deleteShown() {
    if (!shown_) return;
    // The index is noted first. If the photo is gone when syncWithList runs, the viewer moves to
    // the photo that now holds that index.
    if (const auto index = list_.IndexOf(*shown_)) shown_index_ = *index;
    emit removeRequested(*shown_);
    syncWithList();
}

void PhotoViewer::photoChanged(batch::PhotoId id) {
    // Only photos with a slot (the shown one or a neighbour) are read again.
    if (!open_ || !slots_.contains(id)) return;
    request(id);  // the shown picture stays until the new one is ready
}

void PhotoViewer::syncWithList() {
    if (!open_) return;
    // An empty list closes the viewer.
    if (list_.size() == 0) {
        stopAnimation();
        shown_.reset();
        setButtonStates();
        closeViewer();
        return;
    }
    // The shown photo is still there, but earlier removals or a sort may have moved it, so its
    // index is looked up again.
    if (shown_ && list_.Find(*shown_)) {
        shown_index_ = *list_.IndexOf(*shown_);
        setButtonStates();
        prefetchAround(shown_index_);
        return;
    }
    // For example, index 4 of 5 was shown and that photo was removed: 4 remain, min(4, 3) = 3, so
    // the new last photo is shown.
    const size_t index = std::min(shown_index_, list_.size() - 1);
    const batch::PhotoId id = list_.entries()[index].id;
    shown_.reset();
    show(id);
    emit currentPhotoChanged(id);
}

bool PhotoViewer::event(QEvent* event) {
    // Accepting ShortcutOverride for these four keys stops the window's shortcuts for them, and
    // the key then arrives as a KeyPress.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete ||
             key->key() == Qt::Key_Escape)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PhotoViewer::keyPressEvent(QKeyEvent* event) {
    // Keys with modifiers go on to QWidget's handling.
    if (event->modifiers() != Qt::NoModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
            // Checking whether the button is enabled applies the same limits at the ends of the
            // list as the buttons.
            if (previous_button_->isEnabled()) showPrevious();
            break;
        case Qt::Key_Right:
            if (next_button_->isEnabled()) showNext();
            break;
        case Qt::Key_Delete:
            if (delete_button_->isEnabled()) deleteShown();
            break;
        case Qt::Key_Escape:
            closeViewer();
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the area still handle its own resize and move.
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (open_) {
            fitToArea();
            // Only a resize reloads the pictures; a move just repositions the panel.
            if (event->type() == QEvent::Resize) refit_timer_.start();
        }
        return false;
    }
    // The picture and the buttons pass the viewer's keys on to it (and keep the main window's shortcuts
    // for the same keys from firing while the viewer has the focus).
    if (watched != area_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ours = key->modifiers() == Qt::NoModifier &&
                          (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape);
        if (ours) {
            event->accept();
            // A filtered KeyPress is handled by the viewer's keyPressEvent. A ShortcutOverride is
            // only accepted, and the real KeyPress follows.
            if (event->type() == QEvent::KeyPress) keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumetra::app
