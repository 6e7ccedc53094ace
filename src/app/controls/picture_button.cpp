/*
 * Implements the picture button. setPicture cuts a four-frame strip into frames_, fixes the button
 * to one frame's size and shows the resting frame. setDrawnPicture builds that strip from the
 * palette and a glyph instead, and marks it drawn_ so a palette or style change rebuilds it.
 * shown_ holds what paintEvent draws under the caption and focus ring. Entering and leaving start
 * a timer feeding HoverFade, whose ticks show a blend or one frame, while press, release and
 * enabling stop it. Subclasses change the look through restingFrame, followsPointer and
 * drawCaption.
 */
#include "app/controls/picture_button.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace lumetra::app {

namespace {
// The fade moves on by one HoverFade step every 10 ms.
constexpr int kFadeIntervalMs = 10;
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    resize(105, 105);
}

void PictureButton::setPicture(const QImage& strip) {
    // A strip given directly is not rebuilt on palette changes; redrawPicture restores the flag
    // after calling this.
    drawn_ = false;
    // All four frames are cut from one RGB888 image, so they share the format and byte layout that
    // the byte-wise blend in fadeTick relies on.
    strip_ = strip.convertToFormat(QImage::Format_RGB888);
    strip_.setDevicePixelRatio(strip.devicePixelRatio());
    // Each frame is a quarter of the strip's width: a 420×105 strip gives four 105×105 frames, and
    // a width not divisible by 4 leaves its remainder unused.
    const int w = strip_.width() / 4, h = strip_.height();
    for (int i = 0; i < 4; ++i) {
        frames_[i] = strip_.copy(i * w, 0, w, h);
        frames_[i].setDevicePixelRatio(strip_.devicePixelRatio());
    }
    // The fixed size is in logical pixels: an 840×210 strip at ratio 2 gives 210×210 frames and a
    // 105×105 button.
    const QSize logical = (QSizeF(w, h) / strip_.devicePixelRatio()).toSize();
    setFixedSize(logical);
    // Assigning a picture turns the fade on again, even after setFadeEnabled(false).
    fade_enabled_ = true;
    stopFade();
    showResting();
}

void PictureButton::setDrawnPicture(QSize size, GlyphPainter glyph, bool flat) {
    drawn_size_ = size;
    glyph_ = std::move(glyph);
    drawn_flat_ = flat;
    redrawPicture();
    drawn_ = true;
}

void PictureButton::setGlyphBesideCaption(int height, GlyphPainter glyph, bool flat) {
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(caption_size_);
    // The glyph takes 60 % of the height: height 40 gives side 24, and a caption 50 px wide makes
    // the width 8 + 24 + 6 + 50 + 8 = 96.
    const int side = qRound(height * 0.6), pad = 8, gap = 6;
    const int caption = QFontMetrics(font).horizontalAdvance(text());
    const int width = pad + side + gap + caption + pad;
    // The frame painter centres the glyph; it is moved to the left edge, and the caption centred in the rest.
    GlyphPainter leading = [glyph = std::move(glyph), width, pad](QPainter& p, const QRectF& r, const QColor& c) {
        // For an r centred in a frame of this width, its left edge lands at pad: (width −
        // r.width())/2 − width/2 + pad + r.width()/2 = pad.
        glyph(p, r.translated(-(width / 2.0) + pad + r.width() / 2, 0), c);
    };
    // The caption shifts right by half the glyph and gap, which centres it in the room after them.
    setCaptionOffset(QPoint((side + gap) / 2, 0));
    setDrawnPicture(QSize(width, height), std::move(leading), flat);
}

void PictureButton::redrawPicture() {
    const qreal ratio = devicePixelRatioF();
    const bool keep = drawn_;
    // The strip is rebuilt at the widget's present pixel ratio and palette; setPicture clears
    // drawn_, so the flag is kept and put back around the call.
    setPicture(MakeButtonStrip(drawn_size_, ratio, palette(), glyph_, drawn_flat_));
    drawn_ = keep;
}

QImage PictureButton::frame(int index) const { return frames_[index]; }

void PictureButton::setHint(const QString& hint) {
    setToolTip(hint);
    // A captioned button keeps its caption as its accessible name; the hint becomes the name only
    // when there is no text.
    if (text().isEmpty()) setAccessibleName(hint);
}

QSize PictureButton::sizeHint() const {
    // Before any picture is assigned, the hint is the 105×105 the constructor gives.
    if (frames_[0].isNull()) return QSize(105, 105);
    return (QSizeF(frames_[0].size()) / frames_[0].devicePixelRatio()).toSize();
}

void PictureButton::showFrame(int index) {
    shown_ = frames_[index];
    update();
}

void PictureButton::showResting() {
    // A disabled button shows the disabled frame whatever the resting frame would be.
    if (!isEnabled()) {
        showFrame(kDisabled);
        return;
    }
    showFrame(restingFrame());
}

QColor PictureButton::captionColor() const {
    if (!isEnabled()) return palette().color(QPalette::Disabled, QPalette::ButtonText);
    // An invalid caption colour, the default, stands for the palette's button text.
    return caption_color_.isValid() ? caption_color_ : palette().color(QPalette::ButtonText);
}

void PictureButton::drawCaption(QPainter& painter) {
    if (text().isEmpty()) return;
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(caption_size_);
    painter.setFont(font);
    painter.setPen(captionColor());
    // Centred on the button's centre plus the offset; a caption wider than the button wraps between words.
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Measured in the width less 4 pixels, so a long caption wraps before it reaches the edges.
    const QRect box = metrics.boundingRect(QRect(0, 0, width() - 4, height()), flags, text());
    const int x = width() / 2 + caption_offset_.x() - box.width() / 2;
    const int y = height() / 2 + caption_offset_.y() - box.height() / 2;
    painter.drawText(QRect(x, y, box.width(), box.height()), flags, text());
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture comes first, the caption over it, and the dotted focus ring on top of both.
    if (!shown_.isNull()) painter.drawImage(QPointF(0, 0), shown_);
    drawCaption(painter);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 1.5, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    if (followsPointer() && isEnabled()) {
        // The fade runs only towards a hover resting frame; with the fade off, or a resting frame
        // that stays pressed, the button jumps straight to it.
        if (fade_enabled_ && restingFrame() == kHover) {
            fade_.Enter();
            // A timer already running is left as it is; HoverFade's state decides what its next
            // tick shows.
            if (!timer_.isActive()) timer_.start(kFadeIntervalMs, this);
        } else {
            showResting();
        }
    }
    emit entered();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    if (followsPointer() && isEnabled()) {
        if (fade_enabled_ && restingFrame() == kNormal) {
            fade_.Leave();
            if (!timer_.isActive()) timer_.start(kFadeIntervalMs, this);
        } else {
            showResting();
        }
    }
    emit left();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && followsPointer()) {
        // The timer stops first, so no later fade tick replaces the pressed frame.
        stopFade();
        fade_.StopAtHover();
        showFrame(kPressed);
    }
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool left_button = event->button() == Qt::LeftButton;
    QAbstractButton::mouseReleaseEvent(event);  // fires the click when released over the button
    if (left_button && isEnabled() && followsPointer()) {
        stopFade();
        // After release the resting frame shows at once: hover while the pointer is still over the
        // button.
        showResting();
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Return and Enter without modifiers press the button as Space does, with animateClick's
        // short pressed look.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::timerEvent(QTimerEvent* event) {
    // Timers other than the fade's belong to the base class and are passed on.
    if (event->timerId() != timer_.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    fadeTick();
}

void PictureButton::fadeTick() {
    const HoverFade::Frame step = fade_.Tick();
    switch (step.show) {
        case HoverFade::Show::kBlend: {
            const QImage& n = frames_[kNormal];
            QImage blended(n.size(), n.format());
            blended.setDevicePixelRatio(n.devicePixelRatio());
            // The blend runs byte by byte over the whole image, so both frames must have one size
            // and format, which cutting them from one RGB888 strip gives.
            BlendHoverFrame(n.constBits(), frames_[kHover].constBits(), blended.bits(), n.sizeInBytes(),
                            step.weight);
            shown_ = blended;
            update();
            break;
        }
        case HoverFade::Show::kHover:
            showFrame(kHover);
            break;
        case HoverFade::Show::kNormal:
            showFrame(kNormal);
            break;
    }
    // Once HoverFade reports it has finished, the timer stops, after this tick has shown its last
    // frame.
    if (!fade_.running()) stopFade();
}

void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Enabling or disabling cancels any fade and shows the resting or disabled frame at once.
        stopFade();
        showResting();
    } else if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && drawn_) {
        redrawPicture();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace lumetra::app
