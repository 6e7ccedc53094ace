#pragma once
// A slider with its number beside it: moving either moves the other, and one signal reports the value. The
// slider works in the value's own units (0 … 255 for an opacity); the number may show it in other units (a
// percentage) through the two conversions given, which the engine defines (core/editor/panel_numbers.h).

#include <QWidget>

#include <functional>

#include "core/editor/field_limits.h"

class QSlider;
class QSpinBox;

namespace lumetra::app {

class SliderWithNumber : public QWidget {
    Q_OBJECT
public:
    // How the number shows the slider's value: its range and suffix, and the conversions both ways (empty
    // when the number is the value itself).
    struct NumberUnits {
        editor::FieldRange range;
        QString suffix;
        std::function<int(int value)> toNumber;
        std::function<int(int number)> toValue;
    };
    // `accessibleName` names both parts; `sliderName` and `numberName` are their object names.
    SliderWithNumber(const editor::FieldRange& range, const QString& accessibleName, const QString& sliderName,
                     const QString& numberName, QWidget* parent = nullptr);
    SliderWithNumber(const editor::FieldRange& range, NumberUnits units, const QString& accessibleName,
                     const QString& sliderName, const QString& numberName, QWidget* parent = nullptr);
    // An opacity 0 … 255 with its number in percent; starts opaque.
    static SliderWithNumber* Opacity(const QString& accessibleName, const QString& sliderName,
                                     const QString& numberName, QWidget* parent);
    // A rotation in degrees, 0 … 360.
    static SliderWithNumber* Rotation(const QString& accessibleName, const QString& sliderName,
                                      const QString& numberName, QWidget* parent);

    int value() const;
    // Shows a value on both parts; emits nothing.
    void setValue(int value);
    QSlider* slider() const { return slider_; }
    QSpinBox* number() const { return number_; }
    // The number's own accessible name where it says more than the slider's ("Opacity in percent").
    void setNumberAccessibleName(const QString& name);

signals:
    // The user moved the slider or entered a number.
    void valueChanged(int value);

private:
    int numberFor(int value) const;

    NumberUnits units_;
    QSlider* slider_;
    QSpinBox* number_;
};

}  // namespace lumetra::app
