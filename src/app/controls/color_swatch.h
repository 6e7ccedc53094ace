#pragma once
// A button filled with a colour; a click opens the colour dialog, and only its OK changes the colour. The
// colour is kept as layer records keep it (0x00BBGGRR); the caption is the accessible name and the colour,
// as #rrggbb, the accessible description.

#include <QColorDialog>
#include <QPointer>
#include <QToolButton>

#include "core/imaging/color.h"

namespace lumetra::app {

class ColorSwatch : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    ColorSwatch(const QString& accessibleName, Color color, QWidget* parent = nullptr);

    Color color() const { return color_; }
    // Shows the colour; emits nothing.
    void setColor(Color color);
    // The colour dialog while it is open (tests answer it).
    QColorDialog* dialog() const { return dialog_; }

signals:
    // The user picked a colour.
    void colorChosen(lumetra::Color color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    Color color_ = RGBColor(0, 0, 0);
    // Guarded: the dialog is a child, and it may go before or together with the swatch.
    QPointer<QColorDialog> dialog_;
};

}  // namespace lumetra::app
