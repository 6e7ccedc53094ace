#pragma once
// A number field that lets anything be typed and reports the entry when editing finishes: the panel checks it
// and answers a bad one.

#include <QAbstractSpinBox>
#include <QString>

#include "core/editor/field_limits.h"

class QSpinBox;

namespace lumetra::app {

// A spin box whose text is free: the arrows and the wheel step a whole number within the range, and typed
// text is handed over as it stands when editing finishes (Return or leaving the field).
class NumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    void setRange(const editor::FieldRange& range);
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

// A spin box over one of the panels' field ranges (arrows step by the range's step), holding `value`.
QSpinBox* MakeNumberBox(const editor::FieldRange& range, int value, const QString& accessibleName, QWidget* parent);

}  // namespace lumetra::app
