#pragma once
// Small controls the property panels share: a number field that lets anything be typed and reports the entry
// when editing finishes (the panel checks it and answers a bad one), and a colour swatch that opens the
// colour dialog.

#include <QAbstractSpinBox>
#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QToolButton>

#include "core/imaging/color.h"

namespace lumetra::app {

// A panel's controls sit on a page that scrolls when the editor gives the panel less height than they need.
// Returns the page, on which the panel puts its layout.
QWidget* ScrollingPage(QWidget* panel);
// Puts a button (the panel's add button, its Reset) in the row under the scrolling page, so it is always in
// sight however the panel is scrolled. Buttons keep the order they are pinned in, at the right.
void PinBelowPage(QWidget* panel, QWidget* button);

// Layer records keep colours as 0x00BBGGRR.
QColor ToQColor(Color c);
Color FromQColor(const QColor& c);

// A spin box whose text is free: the arrows and the wheel step a whole number within the range, and typed
// text is handed over as it stands when editing finishes (Return or leaving the field).
class NumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    void setSingleStep(double step) { step_ = step; }
    // Shows a value without reporting it.
    void setText(const QString& text);
    QString text() const;

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The field holds a new entry: typed and finished, or stepped.
    void committed();

protected:
    StepEnabled stepEnabled() const override;

private:
    void finishEditing();

    double minimum_ = 0, maximum_ = 100, step_ = 1;
    QString shown_;  // the entry the panel last saw or wrote
};

// A button filled with a colour; a click opens the colour dialog, and only its OK changes the colour.
class ColorSwatch : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);  // no signal
    // The colour dialog while it is open (tests answer it).
    QColorDialog* dialog() const { return dialog_; }

signals:
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    QColor color_ = Qt::black;
    // Guarded: the dialog is a child, and it may go before or together with the swatch.
    QPointer<QColorDialog> dialog_;
};

}  // namespace lumetra::app
