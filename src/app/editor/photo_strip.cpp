/*
 * Draws a row of photo pictures inside a scroll area and makes each picture lazily on a two-thread
 * pool. PhotoStripCells is the wide painted child. While it paints, cells without a picture call
 * requestPicture, which starts a worker that builds the picture through the thumbnail cache and
 * posts it back to the GUI thread. There pictureReady stores the picture and repaints. setPhotos
 * and resizeEvent resize the child to fit the list, and refreshPicture drops a stored picture so
 * the next paint asks for it again. The alive_ flag and a QPointer keep results from arriving
 * after the strip is gone.
 */
#include "app/editor/photo_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/common/app_context.h"
#include "app/common/qt_interop.h"
#include "core/thumbnails/editor_pictures.h"
#include "core/thumbnails/freedesktop_cache.h"

namespace lumetra::app {

// The painted row of cells inside the strip's scroll area.
class PhotoStripCells : public QWidget {
public:
    explicit PhotoStripCells(PhotoStrip* strip) : QWidget(strip), strip_(strip) {
        setObjectName(QStringLiteral("photoStripCells"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Negative x counts as the first cell and x past the end as the last one; e.g. with 3 photos x
    // = 300 gives 300 / 74 = 4, clamped to 2. An empty or absent list gives -1.
    int cellAt(int x) const {
        const int count = strip_->photos_ ? int(strip_->photos_->size()) : 0;
        if (count == 0) return -1;
        return std::clamp(std::max(x, 0) / PhotoStrip::kCellWidth, 0, count - 1);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const auto* photos = strip_->photos_;
        if (!photos || photos->size() == 0) {
            p.fillRect(event->rect(), QColor(235, 235, 235));
            return;
        }
        p.fillRect(event->rect(), QColor(106, 111, 123));
        const int count = int(photos->size());
        // Only cells touching the dirty rectangle are painted, widened by one cell on each side;
        // e.g. a rectangle from x 150 to 300 paints cells 1 (150 / 74 - 1) to 5 (300 / 74 + 1),
        // capped at the last photo.
        const int first = std::max(0, event->rect().left() / PhotoStrip::kCellWidth - 1);
        const int last = std::min(count - 1, event->rect().right() / PhotoStrip::kCellWidth + 1);
        for (int i = first; i <= last; ++i) {
            const batch::PhotoEntry& e = photos->entries()[size_t(i)];
            const int x = 10 + PhotoStrip::kCellWidth * i;
            if (e.id == strip_->current_) {
                p.setPen(QColor(180, 180, 180));
                p.setBrush(QColor(0, 50, 250));
                p.drawRect(QRect(QPoint(x - 2, 3), QPoint(x + 72, 60)));
            }
            auto it = strip_->pictures_.constFind(e.id);
            // A missing picture is asked for during painting, so only cells scrolled into view
            // cost a worker job; requestPicture's requested_ set keeps repeated paints from
            // starting it twice.
            if (it != strip_->pictures_.constEnd())
                p.drawImage(QPoint(x + 2, 6), *it);
            else
                strip_->requestPicture(e.id, e.path);
        }
    }

    void mousePressEvent(QMouseEvent* event) override { press_x_ = int(event->position().x()); }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) return;
        int x = int(event->position().x());
        // A release dragged off to the left reports negative x, so the press position is used
        // instead.
        if (x < 0) x = press_x_;
        const int cell = cellAt(x);
        if (cell >= 0) emit strip_->photoChosen(strip_->photos_->entries()[size_t(cell)].id);
    }

    void mouseDoubleClickEvent(QMouseEvent*) override {
        const int count = strip_->photos_ ? int(strip_->photos_->size()) : 0;
        // With an empty list, count - 1 is -1, so nothing is requested; a double-click right of
        // the last cell does nothing either.
        if (press_x_ / PhotoStrip::kCellWidth <= count - 1) emit strip_->fullScreenRequested();
    }

private:
    PhotoStrip* strip_;
    int press_x_ = 0;
};

PhotoStrip::PhotoStrip(QWidget* parent) : QScrollArea(parent), alive_(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("photoStrip"));
    setAccessibleName(tr("Photos"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    cells_ = new PhotoStripCells(this);
    cells_->resize(1, kStripHeight);
    setWidget(cells_);
    // The fixed height leaves room for the horizontal scroll bar under the 64-pixel row.
    setFixedHeight(kStripHeight + horizontalScrollBar()->sizeHint().height());
    pool_.setMaxThreadCount(2);
    thumbnails::FreedesktopThumbnailCache cache;
    if (!cache.root().empty())
        cache_ = std::make_shared<const thumbnails::FreedesktopThumbnailCache>(std::move(cache));
}

// Clearing the flag first makes running workers drop their result; clear() discards jobs not yet
// started and waitForDone() blocks until the running ones end.
PhotoStrip::~PhotoStrip() {
    *alive_ = false;
    pool_.clear();
    pool_.waitForDone();
}

void PhotoStrip::wheelEvent(QWheelEvent* event) {
    const QPoint d = event->angleDelta();
    // One step per 120 units of wheel angle, vertical preferred; smaller deltas give 0 and are
    // ignored. Each positive step scrolls one 74-pixel cell to the left.
    const int steps = (d.y() != 0 ? d.y() : d.x()) / 120;
    if (steps == 0) return;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps * kCellWidth);
    event->accept();
}

void PhotoStrip::setPhotos(const batch::PhotoList* photos) {
    photos_ = photos;
    sizeCells();
    cells_->update();
}

void PhotoStrip::sizeCells() {
    const int count = photos_ ? int(photos_->size()) : 0;
    // 10 pixels of margin plus one cell per photo, but never narrower than the viewport so the
    // background fills the view; e.g. 5 photos need 380 pixels.
    cells_->resize(std::max(count * kCellWidth + 10, viewport()->width() - 2), kStripHeight);
}

void PhotoStrip::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    sizeCells();
}

void PhotoStrip::setCurrent(batch::PhotoId id) {
    current_ = id;
    if (photos_) {
        // The point is the cell's middle (cell start 10 + 74 × index, plus 36), kept in view with
        // 50 pixels of margin to each side.
        if (auto index = photos_->IndexOf(id))
            ensureVisible(10 + kCellWidth * int(*index) + 36, kStripHeight / 2, 50, 0);
    }
    cells_->update();
}

void PhotoStrip::refreshPicture(batch::PhotoId id) {
    pictures_.remove(id);
    requested_.remove(id);
    cells_->update();
}

void PhotoStrip::requestPicture(batch::PhotoId id, const std::filesystem::path& path) {
    if (requested_.contains(id)) return;
    requested_.insert(id);
    QPointer<PhotoStrip> self(this);
    std::weak_ptr<bool> alive = alive_;
    // Path and cache are captured by value; the copied shared_ptr keeps the cache alive for the
    // job even if the strip goes first.
    pool_.start([self, alive, id, path, cache = cache_] {
        const Bitmap small =
            thumbnails::MakeStripPicture(thumbnails::GridThumbnailThroughCache(path, cache.get()));
        const QImage picture = ToQImage(small);
        if (alive.expired()) return;
        // The queued call runs pictureReady on the GUI thread; self is checked again there because
        // the strip may be deleted between posting and delivery.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, picture] {
                if (self) self->pictureReady(id, picture);
            },
            Qt::QueuedConnection);
    });
}

void PhotoStrip::pictureReady(batch::PhotoId id, const QImage& picture) {
    pictures_.insert(id, picture);
    cells_->update();
}

}  // namespace lumetra::app
