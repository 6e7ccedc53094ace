/*
 * Shows the photo list as a wrapping grid of identical cells, sized by the cell layout that the
 * zoom percent selects, and handles the mouse itself. A move records the hovered row and button
 * that the painter draws. A plain left press selects one row, while Ctrl, Shift or a press between
 * cells goes to the list's own rubber-band selection. A release turns a button hit or the end of a
 * double click into a remove, EXIF or view request. banding_, pressed_, double_clicked_ and the
 * hover fields carry state from press to move to release. A zero-interval single-shot timer merges
 * scroll, resize, zoom and model changes into one report to the thumbnail store of the rows on
 * screen plus one row ahead.
 */
#include "app/photos/thumbnail_grid.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "app/photos/photo_list_model.h"
#include "app/photos/thumbnail_cell_painter.h"

namespace lumetra::app {

using thumbnails::CellButton;

ThumbnailGrid::ThumbnailGrid(PhotoListModel& model, QWidget* parent) : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("photoGrid"));
    setAccessibleName(tr("Photos"));
    setModel(&model_);
    setItemDelegate(new ThumbnailCellPainter(*this));
    // ListMode laid out left to right with wrapping fills rows of cells, starting a new row when
    // the width runs out.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setGridSize(QSize(layout_.pitch_x, layout_.pitch_y));
    setSpacing(0);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setMouseTracking(true);
    // Scrolling is per pixel so the wheel handler can move by exactly one row pitch.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(layout_.pitch_y);

    // The readers are told which photos are on screen, at most once per pass of the event loop.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, &ThumbnailGrid::tellStoreWhatIsVisible);
    // Restarting a running zero-interval timer only postpones it, so many signals in one pass of
    // the event loop give one report.
    auto schedule = [timer] { timer->start(); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, timer, schedule);
    connect(&model_, &QAbstractItemModel::rowsInserted, timer, schedule);
    connect(&model_, &QAbstractItemModel::rowsRemoved, timer, schedule);
    connect(&model_, &QAbstractItemModel::layoutChanged, timer, schedule);
    connect(&model_, &QAbstractItemModel::modelReset, timer, schedule);
    visible_timer_ = timer;
    // A removed hover cell must not keep its buttons.
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { setHover(-1, CellButton::None); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { setHover(-1, CellButton::None); });
}

void ThumbnailGrid::setThumbnailPercent(int percent) {
    // A percent outside the allowed range is clamped first; an unchanged result then does nothing
    // and emits nothing.
    percent = std::clamp(percent, thumbnails::kThumbnailPercentMin, thumbnails::kThumbnailPercentMax);
    if (percent == percent_) return;
    // Keep the photo at the top of the screen in view as the cells grow or shrink.
    const auto rows = visibleRows();
    percent_ = percent;
    layout_ = thumbnails::CellLayoutFor(thumbnails::GridThumbnailSizeAt(percent));
    setGridSize(QSize(layout_.pitch_x, layout_.pitch_y));
    verticalScrollBar()->setSingleStep(layout_.pitch_y);
    model_.thumbnails().setThumbnailSize(layout_.thumbnail);
    // The items are laid out again at once so that scrollTo below uses the new cell positions.
    doItemsLayout();
    if (rows) scrollTo(model_.index(rows->first), QAbstractItemView::PositionAtTop);
    viewport()->update();
    visible_timer_->start();
    emit thumbnailPercentChanged(percent_);
}

std::optional<int> ThumbnailGrid::selectedRow() const {
    // selectedIndexes does not come in row order, so the lowest row is searched for. Example: rows
    // 7, 2, 5 give 2.
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return std::nullopt;
    int first = rows.first().row();
    for (const QModelIndex& i : rows) first = std::min(first, i.row());
    return first;
}

std::optional<batch::PhotoId> ThumbnailGrid::currentPhotoId() const {
    const QModelIndex current = selectionModel()->currentIndex();
    // The current index counts only while it is selected; otherwise the lowest selected row stands
    // in, and no selection gives nullopt.
    if (current.isValid() && selectionModel()->isSelected(current)) return model_.idAt(current.row());
    const auto row = selectedRow();
    return row ? model_.idAt(*row) : std::nullopt;
}

std::vector<batch::PhotoId> ThumbnailGrid::selectedPhotoIds() const {
    QModelIndexList rows = selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<batch::PhotoId> ids;
    for (const QModelIndex& i : rows)
        if (const auto id = model_.idAt(i.row())) ids.push_back(*id);
    return ids;
}

void ThumbnailGrid::selectRow(std::optional<int> row) {
    // A row outside 0..rowCount-1, or nullopt, clears both the selection and the current index
    // instead.
    if (row && *row >= 0 && *row < model_.rowCount()) {
        const QModelIndex index = model_.index(*row);
        // ClearAndSelect leaves exactly this one row selected and makes it current.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    viewport()->update();
}

void ThumbnailGrid::selectPhoto(batch::PhotoId id) {
    if (const auto row = model_.rowOf(id)) selectRow(*row);
}

std::optional<std::pair<int, int>> ThumbnailGrid::visibleRows() const {
    const int count = model_.rowCount();
    if (count == 0) return std::nullopt;
    // At least one column, even when the viewport is narrower than one cell.
    const int columns = std::max(1, viewport()->width() / layout_.pitch_x);
    const int top = verticalOffset();
    const int first_line = top / layout_.pitch_y;
    const int last_line = (top + std::max(1, viewport()->height()) - 1) / layout_.pitch_y;
    const int first = std::min(count - 1, first_line * columns);
    const int last = std::min(count - 1, (last_line + 1) * columns - 1);
    return std::make_pair(first, last);
}

void ThumbnailGrid::tellStoreWhatIsVisible() {
    std::vector<batch::PhotoId> ids;
    if (const auto rows = visibleRows()) {
        // The screen, then a row below it, read ahead for scrolling on.
        const int columns = std::max(1, viewport()->width() / layout_.pitch_x);
        // One extra line of cells below the screen, clipped to the last row.
        const int last = std::min(model_.rowCount() - 1, rows->second + columns);
        for (int row = rows->first; row <= last; ++row) ids.push_back(*model_.idAt(row));
    }
    // An empty list sends an empty set of ids.
    model_.thumbnails().setVisible(ids);
}

void ThumbnailGrid::setHover(int row, CellButton button) {
    // An unchanged hover repaints nothing.
    if (row == hover_row_ && button == hover_button_) return;
    const int old = hover_row_;
    hover_row_ = row;
    hover_button_ = button;
    // Only the cell that lost the hover and the cell that gained it are repainted; -1 or a row
    // that no longer exists is skipped.
    for (int r : {old, row})
        if (r >= 0 && r < model_.rowCount()) viewport()->update(visualRect(model_.index(r)));
    if (button != CellButton::None) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
}

void ThumbnailGrid::mousePressEvent(QMouseEvent* event) {
    // On an empty list a press does nothing at all, not even take focus.
    if (model_.rowCount() == 0) return;
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool extending = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl and Shift add to the selection, and a press beside the cells starts the rubber band, as in any list.
    if (event->button() == Qt::LeftButton && (extending || !index.isValid())) {
        banding_ = true;
        QListView::mousePressEvent(event);
        return;
    }
    // pressed_ lights the Pressed look in the painter until the release clears it.
    if (event->button() == Qt::LeftButton) pressed_ = true;
    // A right press on a selected photo keeps the selection, so the menu acts on all of it.
    if (event->button() == Qt::RightButton && index.isValid() && selectionModel()->isSelected(index)) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    // A left press on a cell, or a right press on an unselected cell, selects that row alone; a
    // right press between cells clears the selection.
    selectRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    event->accept();
}

void ThumbnailGrid::mouseMoveEvent(QMouseEvent* event) {
    if (banding_) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        setHover(-1, CellButton::None);
        return;
    }
    // The pointer is taken relative to the cell's top-left, the frame that CellButtonAt uses.
    const QPoint local = pos - visualRect(index).topLeft();
    setHover(index.row(), thumbnails::CellButtonAt(layout_, local.x(), local.y()));
    event->accept();
}

void ThumbnailGrid::leaveEvent(QEvent* event) {
    setHover(-1, CellButton::None);
    QListView::leaveEvent(event);
}

void ThumbnailGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (banding_) {
        // The end of a rubber band or of a Ctrl or Shift click: the list's own handling.
        banding_ = false;
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // The menu opens on release, and only over a cell; a right release never reaches the
        // left-button code below.
        if (index.isValid()) emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    pressed_ = false;
    viewport()->update();
    const auto current = currentPhotoId();
    // A release between cells, or with nothing selected, also drops a pending double click.
    if (!index.isValid() || !current) {
        double_clicked_ = false;
        return;
    }
    // The button counts only when the hover was last recorded on the row under the release point.
    const CellButton button = hover_row_ == index.row() ? hover_button_ : CellButton::None;
    if (button == CellButton::Remove) {
        // The press selected this row alone, so the current photo is the one clicked.
        emit removeRequested(*current);
    } else if (button == CellButton::Exif) {
        emit exifRequested(*current);
    } else if (button == CellButton::FullScreen || double_clicked_) {
        double_clicked_ = false;
        emit viewRequested(*current);
    }
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The viewer opens at the release that ends the double click.
    if (model_.rowCount() > 0 && event->button() == Qt::LeftButton) double_clicked_ = true;
    event->accept();
}

void ThumbnailGrid::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl and the wheel zoom the thumbnails, a step per notch, as in photo browsers.
        zoom_rest_ += event->angleDelta().y();
        // Division truncates toward zero and the remainder is kept. Example: two touchpad steps of
        // 60 make one notch; -130 makes -1 notch and leaves -10.
        const int notches = zoom_rest_ / 120;
        zoom_rest_ -= notches * 120;
        if (notches != 0) setThumbnailPercent(percent_ + notches * kZoomStep);
        event->accept();
        return;
    }
    // One notch (120) is one row; a touchpad's small steps add up to a notch first.
    wheel_rest_ += event->angleDelta().y();
    const int notches = wheel_rest_ / 120;
    wheel_rest_ -= notches * 120;
    // A positive delta (wheel away from the user) lowers the scroll value, moving up by one row
    // pitch per notch.
    if (notches != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * layout_.pitch_y);
    event->accept();
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
    // Enter opens the viewer on the current photo; with no photo selected the key goes on to the
    // list's default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentPhotoId()) {
        emit viewRequested(*currentPhotoId());
        return;
    }
    QListView::keyPressEvent(event);
}

void ThumbnailGrid::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse opens the menu when the right button is released; the keyboard's menu key opens it here.
    if (event->reason() != QContextMenuEvent::Mouse) {
        if (const auto row = selectedRow())
            emit menuRequested(viewport()->mapToGlobal(visualRect(model_.index(*row)).center()));
    }
    event->accept();
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A new width can change the number of columns and so the rows on screen.
    visible_timer_->start();
}

void ThumbnailGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    // Emitted after the base class has updated the view, for every change to the selection.
    emit selectedPhotoChanged();
}

}  // namespace lumetra::app
