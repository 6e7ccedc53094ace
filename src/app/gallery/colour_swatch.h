#pragma once
// The panels' colour swatch with the colour as layer records keep it (0x00BBGGRR), its caption as accessible
// name and its colour as accessible description.

#include "app/editor/panel_fields.h"
#include "core/imaging/color.h"

namespace lumetra::app {

class ColourSwatch : public ColorSwatch {
    Q_OBJECT
public:
    ColourSwatch(const QString& accessibleName, Color colour, QWidget* parent = nullptr);

    Color colour() const { return FromQColor(color()); }
    // Shows the colour; emits nothing.
    void setColour(Color colour);

signals:
    // The user picked a colour.
    void colourChosen(lumetra::Color colour);
};

}  // namespace lumetra::app
