/*
 * Draws one line of text cut at the right with an ellipsis to the current contents width, while
 * the full text stays the accessible name. The size hint asks for the whole text's width; the
 * minimum allows shrinking to a lone ellipsis.
 */
#include "app/controls/ellipsis_label.h"

#include <QAccessible>
#include <QPainter>

namespace lumetra::app {

EllipsisLabel::EllipsisLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EllipsisLabel::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    setToolTip(QString());
    updateGeometry();
    update();
}

QString EllipsisLabel::shownText() const {
    // The cut is recomputed at each call, so a resize changes it without any stored state.
    return fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width());
}

QSize EllipsisLabel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(text_) + 2, fontMetrics().height());
}

QSize EllipsisLabel::minimumSizeHint() const { return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height()); }

void EllipsisLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A disabled label paints with the Disabled group's colour for its foreground role.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const Qt::Alignment align = (centered_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    painter.drawText(contentsRect(), align, shownText());
}

}  // namespace lumetra::app
