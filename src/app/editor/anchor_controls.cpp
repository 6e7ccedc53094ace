#include "app/editor/anchor_controls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace lumetra::app {

namespace {

QDoubleSpinBox* PercentBox(const QString& name, double lo, double hi, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" %"));
    s->setAccessibleName(name);
    s->setKeyboardTracking(false);
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return s;
}

}  // namespace

AnchorControls::AnchorControls(const QString& sizeCaption, double defaultSize, QWidget* parent)
    : QWidget(parent), default_size_(defaultSize) {
    setObjectName(QStringLiteral("anchorControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    anchored_ = new QCheckBox(tr("Anchored to the photo"), this);
    anchored_->setObjectName(QStringLiteral("anchoredCheck"));
    anchored_->setToolTip(tr("Place by the position buttons with a margin and a size in percent of each photo's "
                             "shorter side, so every photo gets the same look"));
    margin_ = PercentBox(tr("Margin"), 0.0, layers::kMaxAnchoredMargin, this);
    margin_->setObjectName(QStringLiteral("anchorMarginSpin"));
    size_ = PercentBox(sizeCaption, 0.1, layers::kMaxAnchoredSize, this);
    size_->setObjectName(QStringLiteral("anchorSizeSpin"));
    auto* margin_label = new QLabel(tr("Margin:"), this);
    margin_label->setBuddy(margin_);
    auto* size_label = new QLabel(sizeCaption + QLatin1Char(':'), this);
    size_label->setBuddy(size_);
    row->addWidget(anchored_);
    row->addWidget(margin_label);
    row->addWidget(margin_);
    row->addWidget(size_label);
    row->addWidget(size_);
    row->addStretch(1);
    setToolTip(tr("Margin and size are percentages of the photo's shorter side"));

    connect(anchored_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            placement_ = layers::AnchoredPlacement{layers::Anchor::kBottomRight, 3.0, default_size_};
        else
            placement_.reset();
        showControls();
        emit changed();
    });
    connect(margin_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (!placement_) return;
        placement_->margin_percent = v;
        emit changed();
    });
    connect(size_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (!placement_) return;
        placement_->size_percent = v;
        emit changed();
    });
    showControls();
}

void AnchorControls::show(const std::optional<layers::AnchoredPlacement>& placement) {
    placement_ = placement;
    showControls();
}

void AnchorControls::setAnchor(layers::Anchor anchor) {
    if (placement_) placement_->anchor = anchor;
}

void AnchorControls::setMargin(double percent) {
    if (!placement_) return;
    placement_->margin_percent = percent;
    showControls();
}

void AnchorControls::showControls() {
    const QSignalBlocker b1(anchored_), b2(margin_), b3(size_);
    anchored_->setChecked(placement_.has_value());
    margin_->setEnabled(placement_.has_value());
    size_->setEnabled(placement_.has_value());
    margin_->setValue(placement_ ? placement_->margin_percent : 3.0);
    size_->setValue(placement_ ? placement_->size_percent : default_size_);
}

}  // namespace lumetra::app
