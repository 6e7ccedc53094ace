/*
 * Shared pieces for the editor panels: a page that scrolls only up and down with a footer below
 * it, conversion between the packed Color and QColor, a number box, and a colour button.
 * ScrollingPage must run on a panel before PinBelowPage, which finds the footer by its object name
 * and does nothing without it. NumberField emits committed only when its text really changes,
 * whether by typing or by the arrows. ColorSwatch keeps its colour in color_, and a choice made in
 * its dialog both repaints it and emits colorChosen.
 */
#include "app/editor/panel_fields.h"

#include <QHBoxLayout>

#include <QColorDialog>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QStyleOptionToolButton>

#include <algorithm>
#include <cmath>

namespace lumetra::app {

namespace {

// Scrolls up and down only, and asks for the page's width plus room for its scroll bar.
class PanelScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override { return withBar(widget()->minimumSizeHint(), QScrollArea::minimumSizeHint()); }
    QSize sizeHint() const override { return withBar(widget()->sizeHint(), QScrollArea::sizeHint()); }

private:
    // Width is the page's width plus the scroll bar and both frame edges, so the page never needs
    // to scroll sideways; height is the scroll area's own, so a tall page scrolls instead of
    // growing the panel.
    QSize withBar(QSize page, QSize own) const {
        return {page.width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), own.height()};
    }
};

}  // namespace

QWidget* ScrollingPage(QWidget* panel) {
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PanelScrollArea(panel);
    scroll->setObjectName(QStringLiteral("panelScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the page follows the area's width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("panelPage"));
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    auto* footer = new QWidget(panel);
    footer->setObjectName(QStringLiteral("panelFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(6, 4, 6, 4);
    row->addStretch(1);
    footer->hide();  // until a button is pinned
    outer->addWidget(footer);
    return page;
}

void PinBelowPage(QWidget* panel, QWidget* button) {
    // Only direct children are searched, matching the footer that ScrollingPage placed on the
    // panel itself.
    auto* footer = panel->findChild<QWidget*>(QStringLiteral("panelFooter"), Qt::FindDirectChildrenOnly);
    if (!footer) return;
    button->setParent(footer);
    // The button goes after the stretch, so pinned buttons sit at the right.
    footer->layout()->addWidget(button);
    footer->show();
}

QColor ToQColor(Color c) {
    const auto v = static_cast<uint32_t>(c);
    // Red is the low byte, green the next and blue the third, so 0x00FF8000 gives red 0x00, green
    // 0x80 and blue 0xFF; any higher byte is ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

Color FromQColor(const QColor& c) { return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

NumberField::NumberField(QWidget* parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QAbstractSpinBox::editingFinished, this, &NumberField::finishEditing);
}

void NumberField::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void NumberField::setText(const QString& text) {
    shown_ = text;
    lineEdit()->setText(text);
}

QString NumberField::text() const { return lineEdit()->text(); }

void NumberField::finishEditing() {
    // Text left as it was last set or committed emits nothing, so a value set by code and then
    // left untouched is not committed again.
    if (text() == shown_) return;
    shown_ = text();
    emit committed();
}

void NumberField::stepBy(int steps) {
    bool ok = false;
    double v = text().trimmed().toDouble(&ok);
    // Unreadable text counts as the minimum; with range 0..10 and step_ 1, "7.6" stepped up once
    // rounds to 8 and becomes "9".
    if (!ok || !std::isfinite(v)) v = minimum_;
    v = std::clamp(std::round(v) + steps * step_, minimum_, maximum_);
    const QString next = QString::number(v, 'f', 0);
    // At a limit the clamp gives back the same text, so nothing is emitted.
    if (next == text()) return;
    setText(next);
    emit committed();
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    // While the text cannot be read, both arrows stay enabled.
    if (!ok) return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (v < maximum_) e |= StepUpEnabled;
    if (v > minimum_) e |= StepDownEnabled;
    return e;
}

QSize NumberField::sizeHint() const {
    // Room for the widest value of the range beside the arrows.
    const QString widest = QString::number(std::max(std::abs(minimum_), std::abs(maximum_)), 'f', 0) +
                           (minimum_ < 0 ? QStringLiteral("-") : QString());
    QSize s = QAbstractSpinBox::sizeHint();
    s.setWidth(std::max(fontMetrics().horizontalAdvance(widest) + 34, 56));
    return s;
}

// The field is never laid out narrower than its full hint.
QSize NumberField::minimumSizeHint() const { return sizeHint(); }

ColorSwatch::ColorSwatch(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(36, 24);
    connect(this, &QToolButton::clicked, this, &ColorSwatch::openDialog);
}

void ColorSwatch::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ColorSwatch::openDialog() {
    // While dialog_ is set, a click opens no second dialog.
    if (dialog_) return;
    dialog_ = new QColorDialog(color_, this);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowTitle(accessibleName());
    connect(dialog_, &QColorDialog::colorSelected, this, [this](const QColor& c) {
        setColor(c);
        emit colorChosen(c);
    });
    // open() shows the dialog and returns at once; the colour arrives later through colorSelected.
    dialog_->open();
}

void ColorSwatch::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    // The colour fills the button's face inset by 5 px at the top left and 6 px at the bottom
    // right, outlined in the text colour.
    const QRect r = rect().adjusted(5, 5, -6, -6);
    p.fillRect(r, color_);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r);
}

}  // namespace lumetra::app
