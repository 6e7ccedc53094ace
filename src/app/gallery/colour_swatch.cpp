#include "app/gallery/colour_swatch.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

namespace lumetra::app {

QColor ToQColor(Color colour) {
    const auto v = static_cast<uint32_t>(colour);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

Color FromQColor(const QColor& colour) {
    return RGBColor(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

ColourSwatch::ColourSwatch(const QString& accessibleName, Color colour, QWidget* parent)
    : QPushButton(parent), colour_(colour) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFixedSize(40, 24);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(ToQColor(colour_), this, this->accessibleName());
        if (!picked.isValid()) return;
        setColour(FromQColor(picked));
        emit colourChosen(colour_);
    });
}

void ColourSwatch::setColour(Color colour) {
    colour_ = colour;
    setAccessibleDescription(ToQColor(colour).name());
    update();
}

void ColourSwatch::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    const QRect inner = rect().adjusted(5, 5, -5, -5);
    p.fillRect(inner, isEnabled() ? ToQColor(colour_) : palette().color(QPalette::Disabled, QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(inner.adjusted(0, 0, -1, -1));
}

}  // namespace lumetra::app
