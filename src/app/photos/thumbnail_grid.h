#pragma once
// The photo grid: one cell per photo (thumbnail, name, and three small buttons under the pointer: EXIF,
// full screen, remove), flowing with the width of the window, painting only the rows on screen. A click
// selects one photo; a double click or the full-screen button opens the viewer; releasing the right button
// over a cell opens the list's menu; one wheel notch scrolls one row (a touchpad's small steps add up to a
// notch), and with Ctrl held zooms the thumbnails by a step. Each photo is a list item of the accessibility tree, named by its file name.

#include <QListView>

class QTimer;

#include <optional>
#include <vector>

#include "core/batch/photo_list.h"
#include "core/thumbnails/grid_cell.h"

namespace lumetra::app {

class PhotoListModel;

class ThumbnailGrid : public QListView {
    Q_OBJECT
public:
    explicit ThumbnailGrid(PhotoListModel& model, QWidget* parent = nullptr);

    // The photo with the keyboard focus when it is selected, else the first selected one.
    std::optional<batch::PhotoId> currentPhotoId() const;
    // Every selected photo, in list order (Ctrl-click, Shift-click, Ctrl+A and the rubber band select many).
    std::vector<batch::PhotoId> selectedPhotoIds() const;
    void selectPhoto(batch::PhotoId id);
    // The selected row, or none.
    std::optional<int> selectedRow() const;
    void selectRow(std::optional<int> row);

    // The thumbnails' size in percent of the usual 140 × 105 (clamped to the engine's range), and the cell it
    // gives.
    void setThumbnailPercent(int percent);
    int thumbnailPercent() const { return percent_; }
    const thumbnails::CellLayout& cellLayout() const { return layout_; }
    static constexpr int kZoomStep = 10;

    // What the painter needs to know about the pointer.
    int hoverRow() const { return hover_row_; }
    thumbnails::CellButton hoverButton() const { return hover_button_; }
    bool pointerPressed() const { return pressed_; }

    // The rows on screen now (first, last), or none.
    std::optional<std::pair<int, int>> visibleRows() const;

signals:
    void selectedPhotoChanged();
    void viewRequested(batch::PhotoId id);
    void exifRequested(batch::PhotoId id);
    void removeRequested(batch::PhotoId id);
    // Right button released over a cell (or the menu key): the list's menu at this screen point.
    void menuRequested(const QPoint& globalPos);
    void thumbnailPercentChanged(int percent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void setHover(int row, thumbnails::CellButton button);
    void tellStoreWhatIsVisible();

    PhotoListModel& model_;
    int percent_ = thumbnails::kThumbnailPercentDefault;
    thumbnails::CellLayout layout_;
    int hover_row_ = -1;
    thumbnails::CellButton hover_button_ = thumbnails::CellButton::None;
    bool pressed_ = false;
    bool banding_ = false;  // a rubber band (or a Ctrl or Shift click) is under way: the list handles it
    bool double_clicked_ = false;
    int wheel_rest_ = 0;
    int zoom_rest_ = 0;
    QTimer* visible_timer_ = nullptr;
};

}  // namespace lumetra::app
