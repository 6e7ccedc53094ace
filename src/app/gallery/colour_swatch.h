#pragma once
// A button that shows one colour and lets the user pick another in the colour dialog.

#include <QPushButton>

#include "core/imaging/color.h"

namespace lumetra::app {

class ColourSwatch : public QPushButton {
    Q_OBJECT
public:
    ColourSwatch(const QString& accessibleName, Color colour, QWidget* parent = nullptr);

    Color colour() const { return colour_; }
    // Shows the colour; emits nothing.
    void setColour(Color colour);

signals:
    // The user picked a colour.
    void colourChosen(lumetra::Color colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color colour_;
};

QColor ToQColor(Color colour);
Color FromQColor(const QColor& colour);

}  // namespace lumetra::app
