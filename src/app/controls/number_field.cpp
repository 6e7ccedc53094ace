/*
 * Implements the free-text number field. Typed text stays untouched until editing finishes;
 * finishEditing then reports it through committed() only when it differs from shown_, the entry
 * last shown or reported. The arrows and the wheel go through stepBy, which parses the text,
 * rounds it, steps, clamps it to the range and commits at once, while stepEnabled switches an
 * arrow off at its end of the range. setText updates shown_ as well, so a value the panel writes
 * is never reported back to it.
 */
#include "app/controls/number_field.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace lumetra::app {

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

void NumberField::setRange(const editor::FieldRange& range) {
    setRange(range.minimum, range.maximum);
    setSingleStep(range.step);
}

QString NumberField::text() const { return lineEdit()->text(); }

void NumberField::finishEditing() {
    // editingFinished can come on Return and again on leaving the field; comparing with shown_
    // keeps an entry already reported, or one only shown, from being committed twice.
    if (text() == shown_) return;
    shown_ = text();
    emit committed();
}

void NumberField::stepBy(int steps) {
    bool ok = false;
    double v = text().trimmed().toDouble(&ok);
    // Text that does not parse, or is infinite, steps from the minimum: in 0…100 with step 1,
    // "abc" stepped up once becomes 0 + 1 = 1.
    if (!ok || !std::isfinite(v)) v = minimum_;
    // The value is rounded before the step and clamped after it: "12.6" stepped down by 1 gives 13
    // − 1 = 12, and 99 stepped up by 5 in 0…100 gives 100.
    v = std::clamp(std::round(v) + steps * step_, minimum_, maximum_);
    const QString next = QString::number(v, 'f', 0);
    // At an end of the range the clamped value equals the text, so nothing is committed.
    if (next == text()) return;
    setText(next);
    emit committed();
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    // Text that is not a number leaves both arrows on, so stepping can replace it with a value
    // counted from the minimum.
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
    // For a range of −50…200 the widest text is "200-", the extra character standing in for the
    // sign.
    s.setWidth(std::max(fontMetrics().horizontalAdvance(widest) + 34, 56));
    return s;
}

// The minimum equals the hint, so a layout never squeezes the field below its widest value.
QSize NumberField::minimumSizeHint() const { return sizeHint(); }

QSpinBox* MakeNumberBox(const editor::FieldRange& range, int value, const QString& accessibleName, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(range.minimum, range.maximum);
    box->setSingleStep(range.step);
    box->setValue(value);
    box->setAccessibleName(accessibleName);
    return box;
}

}  // namespace lumetra::app
