/*
 * Shows the composed preview on black, either fitted or at true size with scroll offsets, and
 * turns mouse input into panning, crop-box edits and watermark drags. The layout math comes from
 * the editor's LayOutCanvas and conversion helpers. relayout recomputes layout_ after each new
 * composition, mode change or resize, clamps the scroll, and emits zoomChanged only when the
 * percent differs. A press decides once what the drag will do, each move applies the distance from
 * anchor_, and the release resets that state. Crop edges are read and written only through the
 * CropControls pointer, so the panel keeps the values.
 */
#include "app/editor/preview_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace lumetra::app {

using editor::CropBox;
using editor::CropZone;

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("previewCanvas"));
    setAccessibleName(tr("Preview"));
    setMinimumSize(450, 337);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::setComposed(const QImage& composed, double previewScaleX, double previewScaleY) {
    composed_ = composed;
    preview_scale_x_ = previewScaleX;
    preview_scale_y_ = previewScaleY;
    relayout();
    update();
}

void PreviewCanvas::setFitMode() {
    requested_ = editor::ViewMode::kFit;
    // Offsets left over from true size would shift every later drag in fit mode.
    scroll_x_ = scroll_y_ = 0;
    relayout();
    update();
}

void PreviewCanvas::setTrueSize() {
    requested_ = editor::ViewMode::kTrueSize;
    relayout();
    update();
}

int PreviewCanvas::zoomPercent() const { return editor::ZoomPercent(layout_); }

void PreviewCanvas::relayout() {
    // Fit stays what was asked for: a small picture is shown at true size (never enlarged) while the next,
    // larger one is fitted again.
    layout_ = editor::LayOutCanvas(requested_, width(), height(), composed_.width(), composed_.height());
    clampScroll();
    // A null composition reports 0, so the read-out also changes when the picture goes away.
    const int zoom = composed_.isNull() ? 0 : zoomPercent();
    if (zoom != zoom_) {
        zoom_ = zoom;
        emit zoomChanged(zoom);
    }
}

void PreviewCanvas::clampScroll() {
    const bool trueSize = layout_.mode == editor::ViewMode::kTrueSize;
    // An axis scrolls only in true size and only when the layout says it overflows; the range is 0
    // to picture size minus canvas size, e.g. a 2000-wide picture on an 800-wide canvas allows 0
    // to 1200.
    scroll_x_ = trueSize && layout_.scroll_x ? std::clamp(scroll_x_, 0, composed_.width() - width()) : 0;
    scroll_y_ = trueSize && layout_.scroll_y ? std::clamp(scroll_y_, 0, composed_.height() - height()) : 0;
}

void PreviewCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void PreviewCanvas::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    setAccessibleDescription(note);
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (composed_.isNull()) return;
    const editor::IntRect& r = layout_.picture;
    if (layout_.mode == editor::ViewMode::kFit) {
        const qreal dpr = devicePixelRatioF();
        // The target is in device pixels: on a 2× display a 400 × 300 picture rectangle is scaled
        // to 800 × 600, then drawn at 400 × 300 through the pixel ratio set below.
        const QSize size(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));
        // The displayed picture is rescaled only when the composition or its size on the canvas changed.
        if (display_key_ != composed_.cacheKey() || display_size_ != size) {
            display_ =
                QPixmap::fromImage(composed_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            display_.setDevicePixelRatio(dpr);
            display_key_ = composed_.cacheKey();
            display_size_ = size;
        }
        p.drawPixmap(QPoint(r.left, r.top), display_);
    } else {
        // A canvas-sized window of the composition, starting at the scroll offsets, drawn at the
        // picture's top-left.
        p.drawImage(QPoint(r.left, r.top), composed_, QRect(scroll_x_, scroll_y_, width(), height()));
    }

    if (!note_.isEmpty()) {
        // A plate that reads on any photo: dark, slightly see-through, with a dashed edge like a draft.
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        const QFontMetrics fm(font);
        // Wraps at the canvas width minus 40, never narrower than 80.
        const QRect text = fm.boundingRect(QRect(0, 0, std::max(80, width() - 40), 200), Qt::TextWordWrap, note_);
        // After 8 by 5 of padding, the translation puts the plate's corner at (14, 14) whatever
        // offset boundingRect returned: left = text.left - 8 + 14 - text.left + 8 = 14.
        const QRect plate = text.adjusted(-8, -5, 8, 5).translated(14 - text.left() + 8, 14 - text.top() + 5);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 0, 0, 190));
        p.setPen(QPen(QColor(255, 210, 80), 1.5, Qt::DashLine));
        p.drawRoundedRect(QRectF(plate).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setPen(Qt::white);
        p.drawText(plate.adjusted(8, 5, -8, -5), Qt::TextWordWrap, note_);
        p.restore();
    }

    const QRect box = cropBoxOnCanvas();
    if (box.isNull()) return;
    // Right and bottom come from left plus width and top plus height.
    const int L = box.left(), T = box.top(), R = box.left() + box.width(), B = box.top() + box.height();
    // Draws the eight handles at the corners and edge midpoints, skipping the centre (i = j = 1),
    // each a square reaching half pixels from its point.
    auto squares = [&](int half) {
        const int xs[] = {L, L + (R - L) / 2, R};
        const int ys[] = {T, T + (B - T) / 2, B};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1)
                    p.drawRect(QRect(QPoint(xs[i] - half, ys[j] - half), QPoint(xs[i] + half, ys[j] + half)));
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(L, T), QPoint(R, B)));
    p.setPen(QPen(Qt::white, 1));
    squares(3);
    // A black dotted frame one pixel outside the white one, with larger black handle outlines, so
    // box and handles show on light and dark photos.
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(L - 1, T - 1), QPoint(R + 1, B + 1)));
    p.setPen(QPen(Qt::black, 1));
    squares(4);
}

QRect PreviewCanvas::cropBoxOnCanvas() const {
    // An empty rectangle is what paintEvent treats as no box to draw.
    if (!crop_ || !crop_->available() || !crop_visible_ || composed_.isNull()) return {};
    const CropBox box = editor::CropFrameOnComposed(crop_->percentMode(), crop_->percent(), crop_->pixels(),
                                                    composed_.width(), composed_.height(), preview_scale_x_,
                                                    preview_scale_y_);
    const auto tl = editor::ComposedToCanvas(layout_, {box.left, box.top}, scroll_x_, scroll_y_);
    const auto br = editor::ComposedToCanvas(layout_, {box.right, box.bottom}, scroll_x_, scroll_y_);
    return QRect(tl.x, tl.y, br.x - tl.x, br.y - tl.y);
}

CropBox PreviewCanvas::cropBoxForHandles() const {
    return editor::CropBoxForHandles(crop_->percentMode(), crop_->percent(), crop_->pixels(), composed_.width(),
                                     composed_.height());
}

editor::PointD PreviewCanvas::pointerForHandles(QPoint p) const {
    const auto composed = editor::CanvasToComposed(layout_, p.x(), p.y(), scroll_x_, scroll_y_);
    // In percentage mode handles are compared in composed pixels; otherwise the pointer is carried
    // on to photo pixels through the preview scales to match the pixel-mode box.
    if (crop_->percentMode()) return composed;
    return editor::ComposedToPhoto(composed, preview_scale_x_, preview_scale_y_);
}

int PreviewCanvas::handleTolerance() const {
    // The tolerance is based on the photo's size: composed size divided by the preview scale.
    return editor::HandleTolerance(composed_.width() / preview_scale_x_,
                                   composed_.height() / preview_scale_y_);
}

namespace {
// Corner zones get the cursor along their diagonal, edges a horizontal or vertical one, and every
// other zone, kNone included, the arrow.
Qt::CursorShape CursorOf(CropZone zone) {
    switch (zone) {
        case CropZone::kTopLeft:
        case CropZone::kBottomRight:
            return Qt::SizeFDiagCursor;
        case CropZone::kTopRight:
        case CropZone::kBottomLeft:
            return Qt::SizeBDiagCursor;
        case CropZone::kLeft:
        case CropZone::kRight:
            return Qt::SizeHorCursor;
        case CropZone::kTop:
        case CropZone::kBottom:
            return Qt::SizeVerCursor;
        default:
            return Qt::ArrowCursor;
    }
}
}  // namespace

void PreviewCanvas::hoverCrop(QPoint p) {
    const CropBox box = cropBoxForHandles();
    const auto m = pointerForHandles(p);
    // Inside the move zone wins over any handle the tolerance would also reach.
    if (editor::InMoveZone(box, m.x, m.y)) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    setCursor(CursorOf(editor::HandleAt(box, m.x, m.y, handleTolerance())));
}

void PreviewCanvas::dragCrop(QPoint p) {
    // Canvas movement divided by the display scale; e.g. at a scale of 0.5 a 10-pixel move is 20
    // composed pixels.
    const double dxc = (p.x() - anchor_.x()) / layout_.display_scale_x;  // composed pixels
    const double dyc = (p.y() - anchor_.y()) / layout_.display_scale_y;
    const double W = composed_.width(), H = composed_.height();
    if (crop_->percentMode()) {
        // Only a returned crop is written back; an empty result leaves the panel's edges as they
        // are.
        if (const auto moved = editor::DraggedPercentCrop(crop_->percent(), crop_moving_, crop_zone_, dxc, dyc, W, H))
            crop_->setPercent(*moved);
    } else if (const auto moved = editor::DraggedPixelCrop(crop_->pixels(), crop_moving_, crop_zone_, dxc, dyc, W, H,
                                                            preview_scale_x_, preview_scale_y_)) {
        crop_->setPixels(*moved);
    }
}

void PreviewCanvas::setMoveCursor(bool on) {
    move_cursor_ = on;
    // During a pan the hand cursor stays, and the new choice shows once the pan ends.
    if (!panning_) restoreCursor();
}

void PreviewCanvas::restoreCursor() {
    if (panning_ || (space_held_ && panAllowed()))
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(move_cursor_ ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void PreviewCanvas::setSpaceHeld(bool held) {
    space_held_ = held;
    // Releasing Space ends a Space pan, but a pan held with the middle button continues.
    if (!held && held_button_ != Qt::MiddleButton) panning_ = false;
    restoreCursor();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The right button cancels panning and the Space state, and starts nothing.
    if (event->button() == Qt::RightButton) {
        panning_ = false;
        space_held_ = false;
        restoreCursor();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    // Swallows the press that closed the full-screen view so it starts no drag.
    if (skip_presses_ > 0) {
        --skip_presses_;
        return;
    }
    held_ = true;
    held_button_ = event->button();
    anchor_ = pos;
    // The middle button always pans, even with nothing to scroll (clampScroll then keeps the
    // offsets at 0); the left button pans only with Space held over a scrollable picture.
    panning_ = event->button() == Qt::MiddleButton || (space_held_ && panAllowed());
    if (panning_) setCursor(Qt::ClosedHandCursor);
    crop_zone_ = CropZone::kNone;
    crop_moving_ = false;
    if (!panning_ && event->button() == Qt::LeftButton && crop_ && crop_->available() &&
        !composed_.isNull()) {
        const CropBox box = cropBoxForHandles();
        const auto m = pointerForHandles(pos);
        crop_moving_ = editor::InMoveZone(box, m.x, m.y);
        if (!crop_moving_) crop_zone_ = editor::HandleAt(box, m.x, m.y, handleTolerance());
        // Outside the box and off every handle: nothing to drag.
        if (!crop_moving_ && crop_zone_ == CropZone::kNone) held_ = false;
    }
    if (held_) emit pointerPressed();
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!held_) {
        if (crop_ && crop_->available() && !composed_.isNull() && !panning_) hoverCrop(pos);
        // With no button held the anchor follows the pointer, so a later hold starts from the
        // current spot.
        anchor_ = pos;
        return;
    }
    if (panning_) {
        // Offsets move against the pointer, so the picture follows the hand.
        scroll_x_ += anchor_.x() - pos.x();
        scroll_y_ += anchor_.y() - pos.y();
        clampScroll();
        anchor_ = pos;
        update();
        return;
    }
    // Only a left-button hold on a picture edits anything; the anchor still follows so a later
    // edit does not jump.
    if (composed_.isNull() || held_button_ != Qt::LeftButton) {
        anchor_ = pos;
        return;
    }
    // While crop controls are present a left drag edits the crop only, never the watermark.
    if (crop_ && crop_->available()) {
        dragCrop(pos);
    } else if (move_cursor_) {
        const auto d = editor::DragFraction(layout_, pos.x() - anchor_.x(), pos.y() - anchor_.y(),
                                            composed_.width(), composed_.height());
        if (d.x != 0 || d.y != 0) emit watermarkDragged(d.x, d.y);
    }
    // The anchor moves on each event, so every step is measured from the last move, not from the
    // press.
    anchor_ = pos;
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    // Only the button that started the hold ends it; other releases during a drag are ignored.
    if (!held_ || event->button() != held_button_) return;
    held_ = false;
    held_button_ = Qt::NoButton;
    panning_ = false;
    crop_zone_ = CropZone::kNone;
    crop_moving_ = false;
    restoreCursor();
    emit pointerReleased();
}

void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit fullScreenRequested();
}

}  // namespace lumetra::app
