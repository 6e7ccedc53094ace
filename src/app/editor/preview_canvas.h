#pragma once
// The editor's preview canvas: shows the composed preview fitted (never enlarged; every new composition that
// is larger than the canvas is fitted again, also when a resize makes it larger than the photo) or, when
// asked, at true size on black,
// draws the crop box with its eight handles while the crop panel is shown and drags its edges, and turns
// drags into watermark moves (fractions of the picture) for the editor. Middle button or Space pans a
// picture larger than the canvas; a double-click asks for the full-screen view.

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/editor/panel_set.h"
#include "core/editor/canvas_view.h"
#include "core/editor/crop_handles.h"

namespace lumetra::app {

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    // A new composition; the displayed picture is rescaled only when it or the canvas size changes.
    void setComposed(const QImage& composed, double previewScaleX, double previewScaleY);
    const QImage& composed() const { return composed_; }

    // Fit mode (every panel switch and photo choice); entering it puts both scroll positions back to 0.
    void setFitMode();
    // The composition one to one, scrolled when larger than the canvas (the "100 %" button).
    void setTrueSize();
    // Displayed pixels per composed pixel, in percent (canvas_view.h).
    int zoomPercent() const;
    editor::ViewMode viewMode() const { return layout_.mode; }
    const editor::CanvasLayout& layout() const { return layout_; }
    QPoint scrollPosition() const { return {scroll_x_, scroll_y_}; }

    // The crop panel is shown (crop != null): the box is drawn and dragged through its controls.
    void setCropControls(const CropControls* crop) {
        crop_ = crop;
        update();
    }
    // The crop box is drawn only while the crop layer (when there is one) is visible.
    void setCropVisible(bool visible) {
        crop_visible_ = visible;
        update();
    }
    // The move cursor (text and image panels) or the default one.
    void setMoveCursor(bool on);
    // Space held in the window: the pan cursor while the picture can be scrolled.
    void setSpaceHeld(bool held);
    // The next press is ignored (the one that closes the full-screen view).
    void skipNextPress() { skip_presses_ = 1; }

    // A short note drawn over the picture's top-left corner (empty: none), e.g. that what the preview shows
    // is not yet a layer.
    void setNote(const QString& note);
    const QString& note() const { return note_; }

    // The crop box in canvas pixels as it is drawn (empty when none is drawn).
    QRect cropBoxOnCanvas() const;

signals:
    // A drag on the picture moved the watermark by these fractions of the composed width and height.
    void watermarkDragged(double dx, double dy);
    void pointerPressed();
    void pointerReleased();
    void fullScreenRequested();
    // The zoom read-out changed (a new composition, canvas size or mode).
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void relayout();
    void clampScroll();
    void restoreCursor();
    bool panAllowed() const { return layout_.scroll_x || layout_.scroll_y; }
    // The crop box in the units its handles are compared in: composed pixels (percentage mode) or photo
    // pixels (pixel mode), and the pointer in the same units.
    editor::CropBox cropBoxForHandles() const;
    editor::PointD pointerForHandles(QPoint p) const;
    int handleTolerance() const;
    void hoverCrop(QPoint p);
    void dragCrop(QPoint p);

    QImage composed_;
    double preview_scale_x_ = 1.0, preview_scale_y_ = 1.0;
    editor::ViewMode requested_ = editor::ViewMode::kFit;
    editor::CanvasLayout layout_;
    int scroll_x_ = 0, scroll_y_ = 0;
    QPixmap display_;
    qint64 display_key_ = 0;
    QSize display_size_;

    const CropControls* crop_ = nullptr;
    bool crop_visible_ = true;
    QString note_;
    bool move_cursor_ = false;
    bool space_held_ = false;
    bool panning_ = false;
    bool held_ = false;
    Qt::MouseButton held_button_ = Qt::NoButton;
    QPoint anchor_;
    int skip_presses_ = 0;
    int zoom_ = 0;
    editor::CropZone crop_zone_ = editor::CropZone::kNone;
    bool crop_moving_ = false;
};

}  // namespace lumetra::app
