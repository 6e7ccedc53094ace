/*
 * Implements the toggle button on PictureButton. While checked it rests on the pressed frame. With
 * owner_controlled_ set, a click neither flips the state nor shows the hover frame, which leaves
 * the state to the owner. lit_ follows the pointer and the press and decides whether the caption
 * is dimmed.
 */
#include "app/controls/toggle_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumetra::app {

ToggleButton::ToggleButton(QWidget* parent) : PictureButton(parent) {
    setCheckable(true);
    connect(this, &PictureButton::entered, this, [this] { lit_ = true; update(); });
    connect(this, &PictureButton::left, this, [this] { lit_ = false; update(); });
}

int ToggleButton::restingFrame() const {
    if (isChecked()) return kPressed;
    // Under the owner's control the hover frame is never the resting frame.
    return hovered() && !owner_controlled_ ? kHover : kNormal;
}

void ToggleButton::nextCheckState() {
    // Skipping the base call leaves the checked state unchanged on a click, and clicked() is still
    // emitted.
    if (!owner_controlled_) QAbstractButton::nextCheckState();
}

void ToggleButton::checkStateSet() {
    // Runs whenever the checked state is set, by a click or by setChecked; the look jumps to the
    // new resting frame.
    stopFade();
    showResting();
}

void ToggleButton::mousePressEvent(QMouseEvent* event) {
    // The look changes on release, when the state has flipped; the caption lights up at once.
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        lit_ = true;
        update();
    }
}

void ToggleButton::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && followsPointer()) {
        stopFade();
        showResting();
    }
}

void ToggleButton::drawCaption(QPainter& painter) {
    if (text().isEmpty()) return;
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QPalette& pal = palette();
    QColor color = pal.color(QPalette::ButtonText);
    if (!isEnabled()) {
        color = pal.color(QPalette::Disabled, QPalette::ButtonText);
    } else if (isChecked()) {
        color = pal.color(QPalette::HighlightedText);
    } else if (!lit_) {
        // Dimmed at rest, full strength under the pointer.
        const QColor window = pal.color(QPalette::Button);
        // Two parts text colour to one part button colour: white text on a black button gives a
        // grey of about 0.67.
        color = QColor::fromRgbF((color.redF() * 2 + window.redF()) / 3, (color.greenF() * 2 + window.greenF()) / 3,
                                 (color.blueF() * 2 + window.blueF()) / 3);
    }
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace lumetra::app
