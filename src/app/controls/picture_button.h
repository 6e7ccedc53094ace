#pragma once
// The program's picture button: a strip of four frames (normal, hover, pressed, disabled) with a short
// cross-fade between the normal and the hover frame while the pointer enters or leaves. It is a real button:
// it takes the keyboard focus, Space and Enter press it, and its caption or hint is its accessible name.

#include <QAbstractButton>
#include <QBasicTimer>
#include <QImage>

#include "app/controls/button_pictures.h"
#include "core/imaging/hover_fade.h"

namespace lumetra::app {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    explicit PictureButton(QWidget* parent = nullptr);

    // A strip of four equal frames side by side; the button takes the size of one frame (in logical pixels,
    // the strip's device pixel ratio counted) and fades on hover.
    void setPicture(const QImage& strip);
    // Draws the strip from the palette at the given size, with a glyph; redrawn when the palette changes.
    void setDrawnPicture(QSize size, GlyphPainter glyph = {}, bool flat = false);
    // A tool button: the glyph at the left and the caption beside it, the width taken from the caption.
    void setGlyphBesideCaption(int height, GlyphPainter glyph, bool flat = true);
    QImage frame(int index) const;

    // The hover fade (on once a picture is assigned).
    void setFadeEnabled(bool on) { fade_enabled_ = on; }
    bool fadeEnabled() const { return fade_enabled_; }
    const HoverFade& fade() const { return fade_; }
    // The picture the button shows at this moment (a frame or a step of the fade), without the caption.
    const QImage& shownPicture() const { return shown_; }

    // The hint: tooltip, and the accessible name when the button has no caption.
    void setHint(const QString& hint);

    // The caption drawn over the picture: colour (default: the palette's button text), pixel height (18),
    // offset of its centre from the button's centre.
    void setCaptionColor(const QColor& color) { caption_color_ = color; update(); }
    void setCaptionPixelSize(int size) { caption_size_ = size; update(); }
    void setCaptionOffset(QPoint offset) { caption_offset_ = offset; update(); }

    QSize sizeHint() const override;

signals:
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The frame the button shows at rest; the toggle button shows its down frame while toggled on.
    virtual int restingFrame() const { return hovered_ ? kHover : kNormal; }
    // Whether the pointer moving in and out changes the look (the toggle button under its owner's control
    // does not).
    virtual bool followsPointer() const { return true; }
    virtual void drawCaption(QPainter& painter);

    void showFrame(int index);
    void showResting();
    void stopFade() { timer_.stop(); }
    bool hovered() const { return hovered_; }
    QColor captionColor() const;

private:
    void redrawPicture();
    void fadeTick();

    QImage strip_;
    QImage frames_[4];
    QImage shown_;
    QSize drawn_size_;
    GlyphPainter glyph_;
    bool drawn_flat_ = false;
    bool drawn_ = false;
    bool fade_enabled_ = false;
    bool hovered_ = false;
    HoverFade fade_;
    QBasicTimer timer_;
    QColor caption_color_;
    int caption_size_ = 18;
    QPoint caption_offset_;
};

}  // namespace lumetra::app
