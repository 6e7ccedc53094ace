/*
 * Lets callers work in layer-record colours: setColour converts and shows a colour, and a user's
 * pick is converted back and re-emitted.
 */
#include "app/gallery/colour_swatch.h"

namespace lumetra::app {

ColourSwatch::ColourSwatch(const QString& accessibleName, Color colour, QWidget* parent) : ColorSwatch(parent) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setColour(colour);
    connect(this, &ColorSwatch::colorChosen, this, [this](const QColor& chosen) {
        // Keeps the accessible description in step with the picked colour.
        setAccessibleDescription(chosen.name());
        emit colourChosen(FromQColor(chosen));
    });
}

void ColourSwatch::setColour(Color colour) {
    setColor(ToQColor(colour));
    setAccessibleDescription(ToQColor(colour).name());
}

}  // namespace lumetra::app
