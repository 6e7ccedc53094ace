/*
 * Implements a plain pressable picture. It draws its pixmap at logical size, adds a dotted focus
 * rectangle while focused, and reports the pointer through entered() and left(). Return and Enter
 * press it as Space does.
 */
#include "app/controls/picture_control.h"

#include <QKeyEvent>
#include <QPainter>

namespace lumetra::app {

PictureControl::PictureControl(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::StrongFocus); }

void PictureControl::setPicture(const QPixmap& picture) {
    picture_ = picture;
    // updateGeometry lets layouts take up the new size hint, which follows the picture.
    updateGeometry();
    update();
}

void PictureControl::setHint(const QString& hint) {
    setToolTip(hint);
    if (text().isEmpty()) setAccessibleName(hint);
}

QSize PictureControl::sizeHint() const {
    // With no picture it still asks for 16×16.
    if (picture_.isNull()) return QSize(16, 16);
    // The hint is the logical size: a 64×64 pixmap at ratio 2 asks for 32×32.
    return (QSizeF(picture_.size()) / picture_.devicePixelRatio()).toSize();
}

void PictureControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull()) painter.drawPixmap(QPointF(0, 0), picture_);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PictureControl::enterEvent(QEnterEvent* event) {
    emit entered();
    QAbstractButton::enterEvent(event);
}

void PictureControl::leaveEvent(QEvent* event) {
    emit left();
    QAbstractButton::leaveEvent(event);
}

void PictureControl::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace lumetra::app
