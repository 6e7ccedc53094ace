/*
 * A tool button that paints its colour in an inset box and opens a window-modal colour dialog when
 * clicked. Only the dialog's colorSelected updates the colour and emits colorChosen. setColor from
 * code only refreshes the accessible description and repaints.
 */
#include "app/controls/color_swatch.h"

#include <QPainter>

#include "app/common/qt_interop.h"

namespace lumetra::app {

ColorSwatch::ColorSwatch(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(36, 24);
    connect(this, &QToolButton::clicked, this, &ColorSwatch::openDialog);
}

ColorSwatch::ColorSwatch(const QString& accessibleName, Color color, QWidget* parent) : ColorSwatch(parent) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setColor(color);
}

void ColorSwatch::setColor(Color color) {
    color_ = color;
    setAccessibleDescription(ToQColor(color).name());
    update();
}

void ColorSwatch::openDialog() {
    // A second click while a dialog is open does nothing. The QPointer turns null when the
    // self-deleting dialog closes, which lets the next click open a new one.
    if (dialog_) return;
    dialog_ = new QColorDialog(ToQColor(color_), this);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowTitle(accessibleName());
    connect(dialog_, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        setColor(FromQColor(chosen));
        emit colorChosen(color_);
    });
    dialog_->open();
}

void ColorSwatch::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    // The inset keeps the button's own frame visible around the colour box, and its outline takes
    // the window text colour.
    const QRect r = rect().adjusted(5, 5, -6, -6);
    p.fillRect(r, ToQColor(color_));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r);
}

}  // namespace lumetra::app
