/*
 * Implements the linked slider and number. The slider holds the value: each change sets the number
 * through numberFor, with the number's signals blocked, then emits valueChanged. A number the user
 * enters is converted with toValue and set on the slider, whose handler then reports it as if the
 * slider had moved. setValue blocks both parts, so a value shown from outside is never reported.
 */
#include "app/controls/slider_with_number.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include "core/editor/panel_numbers.h"

namespace lumetra::app {

SliderWithNumber::SliderWithNumber(const editor::FieldRange& range, const QString& accessibleName,
                                   const QString& sliderName, const QString& numberName, QWidget* parent)
    : SliderWithNumber(range, NumberUnits{range, {}, {}, {}}, accessibleName, sliderName, numberName, parent) {}

SliderWithNumber::SliderWithNumber(const editor::FieldRange& range, NumberUnits units, const QString& accessibleName,
                                   const QString& sliderName, const QString& numberName, QWidget* parent)
    : QWidget(parent), units_(std::move(units)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(sliderName);
    slider_->setAccessibleName(accessibleName);
    slider_->setRange(range.minimum, range.maximum);
    slider_->setMinimumWidth(100);
    number_ = new QSpinBox(this);
    number_->setObjectName(numberName);
    number_->setAccessibleName(accessibleName);
    number_->setRange(units_.range.minimum, units_.range.maximum);
    number_->setSingleStep(units_.range.step);
    number_->setSuffix(units_.suffix);
    // A typed number counts when it is finished, not at every key.
    number_->setKeyboardTracking(false);
    row->addWidget(slider_, 1);
    row->addWidget(number_);
    setFocusProxy(slider_);

    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // Blocked so that setting the number does not come back to the slider through the number's
        // own signal.
        const QSignalBlocker quiet(number_);
        number_->setValue(numberFor(v));
        emit valueChanged(v);
    });
    connect(number_, &QSpinBox::valueChanged, this,
            [this](int n) { slider_->setValue(units_.toValue ? units_.toValue(n) : n); });
}

SliderWithNumber* SliderWithNumber::Opacity(const QString& accessibleName, const QString& sliderName,
                                            const QString& numberName, QWidget* parent) {
    NumberUnits percent{editor::kOpacityPercentRange, QStringLiteral(" %"), editor::PercentFromOpacity,
                        editor::OpacityFromPercent};
    auto* s = new SliderWithNumber(editor::kOpacityRange, std::move(percent), accessibleName, sliderName, numberName,
                                   parent);
    // Starts at the range maximum, opaque.
    s->setValue(editor::kOpacityRange.maximum);
    return s;
}

SliderWithNumber* SliderWithNumber::Rotation(const QString& accessibleName, const QString& sliderName,
                                             const QString& numberName, QWidget* parent) {
    NumberUnits degrees{editor::kRotationRange, QStringLiteral(" \u00B0"), {}, {}};
    // The slider steps by 1 degree whatever the range's own step; the number keeps kRotationRange
    // and its step.
    return new SliderWithNumber({editor::kRotationRange.minimum, editor::kRotationRange.maximum, 1}, std::move(degrees),
                                accessibleName, sliderName, numberName, parent);
}

int SliderWithNumber::numberFor(int value) const { return units_.toNumber ? units_.toNumber(value) : value; }

int SliderWithNumber::value() const { return slider_->value(); }

void SliderWithNumber::setValue(int value) {
    const QSignalBlocker quietSlider(slider_);
    const QSignalBlocker quietNumber(number_);
    slider_->setValue(value);
    // The number is set from the slider after the slider clamps, so both show the clamped value:
    // 300 on a 0…255 slider shows 255.
    number_->setValue(numberFor(slider_->value()));
}

void SliderWithNumber::setNumberAccessibleName(const QString& name) { number_->setAccessibleName(name); }

}  // namespace lumetra::app
