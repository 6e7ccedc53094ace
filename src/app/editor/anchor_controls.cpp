/*
 * Builds the anchored-placement widget around one optional placement, which is its whole state.
 * Each control's handler edits placement_ and emits changed(). showControls rewrites every control
 * from placement_ with signals blocked, so redrawing never reports a change. show() loads a
 * placement from outside, setAnchor and setMargin take edits that come from outside this widget,
 * and showChosenAnchor records the anchor the preview picked, which asDrawn then applies. While
 * there is no placement, every handler except the "Anchored" box's does nothing.
 */
#include "app/editor/anchor_controls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/controls/color_swatch.h"

namespace lumetra::app {

namespace {

// Keyboard tracking is off, so valueChanged fires when typing is finished (Enter, focus loss or an
// arrow step), not on each keystroke, and each typed number reports one change.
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

// The name comes as data plus size, so the QString is built with an explicit length and needs no
// terminator.
QString AnchorText(layers::Anchor anchor) {
    return QString::fromUtf8(layers::AnchorName(anchor).data(), qsizetype(layers::AnchorName(anchor).size()));
}

}  // namespace

AnchorControls::AnchorControls(const QString& sizeCaption, double defaultSize, QWidget* parent)
    : QWidget(parent), default_size_(defaultSize) {
    setObjectName(QStringLiteral("anchorControls"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    anchored_ = new QCheckBox(tr("Anchored to the photo"), this);
    anchored_->setObjectName(QStringLiteral("anchoredCheck"));
    anchored_->setToolTip(tr("Place by the position buttons with a margin and a size in percent of each photo's "
                             "shorter side, so every photo gets the same look"));
    margin_ = PercentBox(tr("Margin"), 0.0, layers::kMaxAnchoredMargin, this);
    margin_->setObjectName(QStringLiteral("anchorMarginSpin"));
    // The size range starts at 0.1, so an anchored size can never be zero, while the margin may be
    // 0.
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

    // Automatic anchor: a tick box and the nine anchors it may choose from, laid out as the photo.
    auto* auto_row = new QHBoxLayout;
    rows->addLayout(auto_row);
    auto_anchor_ = new QCheckBox(tr("Auto"), this);
    auto_anchor_->setObjectName(QStringLiteral("autoAnchorCheck"));
    auto_anchor_->setAccessibleName(tr("Auto anchor"));
    auto_anchor_->setToolTip(tr("On each photo, use the ticked anchor where the photo has the least detail"));
    allowed_grid_ = new QWidget(this);
    allowed_grid_->setObjectName(QStringLiteral("allowedAnchorsGrid"));
    auto* grid = new QGridLayout(allowed_grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Anchor i goes to row i / 3 and column i % 3; for example, i = 5 lands in row 1, column 2.
    for (int i = 0; i < layers::kAnchorCount; ++i) {
        auto* box = new QCheckBox(allowed_grid_);
        const QString name = AnchorText(layers::Anchor(i));
        box->setObjectName(QStringLiteral("allowAnchor_") + name);
        box->setAccessibleName(tr("Allow %1").arg(name));
        box->setToolTip(tr("Auto may choose %1").arg(name));
        grid->addWidget(box, i / 3, i % 3);
        allowed_[size_t(i)] = box;
        // Adds this anchor's bit to the allowed set or removes it.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!placement_) return;
            const layers::AnchorSet bit = layers::AnchorBit(layers::Anchor(i));
            const layers::AnchorSet set = on ? (placement_->auto_anchors | bit) : (placement_->auto_anchors & ~bit);
            // At least one anchor stays allowed.
            if (set == 0) {
                showControls();
                return;
            }
            placement_->auto_anchors = set;
            emit changed();
        });
    }
    chosen_ = new QLabel(this);
    chosen_->setObjectName(QStringLiteral("chosenAnchorLabel"));
    auto_row->addWidget(auto_anchor_);
    auto_row->addWidget(allowed_grid_);
    auto_row->addWidget(chosen_);
    auto_row->addStretch(1);
    // Turning Auto on starts from the corner anchors. Turning it off clears the set and forgets
    // the chosen anchor, so the label and asDrawn stop using it.
    connect(auto_anchor_, &QCheckBox::toggled, this, [this](bool on) {
        if (!placement_) return;
        placement_->auto_anchors = on ? layers::kCornerAnchors : 0;
        if (!on) chosen_anchor_.reset();
        showControls();
        emit changed();
    });

    // Automatic colour, shown in the panel's colour row.
    color_row_ = new QWidget(this);
    color_row_->setObjectName(QStringLiteral("autoColourControls"));
    auto* colors = new QHBoxLayout(color_row_);
    colors->setContentsMargins(0, 0, 0, 0);
    auto_color_ = new QCheckBox(tr("Auto"), color_row_);
    auto_color_->setObjectName(QStringLiteral("autoColourCheck"));
    auto_color_->setAccessibleName(tr("Auto colour"));
    auto_color_->setToolTip(tr("On each photo, use the light or the dark colour, whichever stands out more "
                                "(anchored layers)"));
    light_ = new ColorSwatch(color_row_);
    light_->setObjectName(QStringLiteral("lightColourSwatch"));
    light_->setAccessibleName(tr("Light colour"));
    light_->setToolTip(tr("Light colour, for dark areas"));
    dark_ = new ColorSwatch(color_row_);
    dark_->setObjectName(QStringLiteral("darkColourSwatch"));
    dark_->setAccessibleName(tr("Dark colour"));
    dark_->setToolTip(tr("Dark colour, for light areas"));
    colors->addWidget(auto_color_);
    colors->addWidget(light_);
    colors->addWidget(dark_);
    // On creates a default AutoColor and off drops it; showControls then enables or disables the
    // swatches to match.
    connect(auto_color_, &QCheckBox::toggled, this, [this](bool on) {
        if (!placement_) return;
        if (on)
            placement_->auto_color = layers::AutoColor{};
        else
            placement_->auto_color.reset();
        showControls();
        emit changed();
    });
    // Builds one handler per swatch, and light picks the member it writes. Colours are ignored
    // while there is no placement or automatic colour is off.
    const auto pick = [this](bool light) {
        return [this, light](Color c) {
            if (!placement_ || !placement_->auto_color) return;
            (light ? placement_->auto_color->light : placement_->auto_color->dark) = c;
            emit changed();
        };
    };
    connect(light_, &ColorSwatch::colorChosen, this, pick(true));
    connect(dark_, &ColorSwatch::colorChosen, this, pick(false));

    // Ticking creates a fresh placement at the bottom-right, with a 3 % margin and the default
    // size, and its other fields take their defaults. Unticking drops the placement entirely, auto
    // settings included.
    connect(anchored_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            placement_ = layers::AnchoredPlacement{layers::Anchor::kBottomRight, 3.0, default_size_};
        else
            placement_.reset();
        showControls();
        emit changed();
    });
    // qOverload picks the double overload of valueChanged. Only the stored value changes, with no
    // redraw.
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
    // With no placement yet, the controls start unticked and disabled, showing 3 % and the default
    // size.
    showControls();
}

// Replaces the state and redraws without emitting changed(). A previously chosen anchor is kept.
void AnchorControls::show(const std::optional<layers::AnchoredPlacement>& placement) {
    placement_ = placement;
    showControls();
}

// Neither redraws nor emits changed(); none of this widget's controls shows the anchor.
void AnchorControls::setAnchor(layers::Anchor anchor) {
    if (placement_) placement_->anchor = anchor;
}

// Redraws so the margin box shows the new value, but emits no changed().
void AnchorControls::setMargin(double percent) {
    if (!placement_) return;
    placement_->margin_percent = percent;
    showControls();
}

// A missing or out-of-range index, such as -1, clears the chosen anchor.
void AnchorControls::showChosenAnchor(std::optional<int> anchor) {
    if (anchor && *anchor >= 0 && *anchor < layers::kAnchorCount)
        chosen_anchor_ = layers::Anchor(*anchor);
    else
        chosen_anchor_.reset();
    showControls();
}

// The chosen anchor replaces the stored one only while Auto is on and the chosen anchor is still
// ticked. If the user has unticked it, the stored anchor is drawn.
layers::AnchoredPlacement AnchorControls::asDrawn(const layers::AnchoredPlacement& placement) const {
    layers::AnchoredPlacement drawn = placement;
    if (placement.auto_anchors && chosen_anchor_ && (placement.auto_anchors & layers::AnchorBit(*chosen_anchor_)))
        drawn.anchor = *chosen_anchor_;
    return drawn;
}

void AnchorControls::showControls() {
    // The blockers keep setChecked and setValue from re-entering the handlers above and emitting
    // changed(). The grid boxes get their own blockers in the loop.
    const QSignalBlocker b1(anchored_), b2(margin_), b3(size_), b4(auto_anchor_), b5(auto_color_);
    const bool on = placement_.has_value();
    anchored_->setChecked(on);
    margin_->setEnabled(on);
    size_->setEnabled(on);
    // With no placement, the boxes show the values a newly anchored placement would take.
    margin_->setValue(placement_ ? placement_->margin_percent : 3.0);
    size_->setValue(placement_ ? placement_->size_percent : default_size_);

    const layers::AnchorSet allowed = on ? placement_->auto_anchors : 0;
    auto_anchor_->setEnabled(on);
    auto_anchor_->setChecked(allowed != 0);
    allowed_grid_->setEnabled(allowed != 0);
    for (int i = 0; i < layers::kAnchorCount; ++i) {
        const QSignalBlocker b(allowed_[size_t(i)]);
        allowed_[size_t(i)]->setChecked(allowed & layers::AnchorBit(layers::Anchor(i)));
    }
    // The "On this photo" text appears only with Auto on and an anchor reported by the preview.
    chosen_->setText(allowed && chosen_anchor_ ? tr("On this photo: %1").arg(AnchorText(*chosen_anchor_)) : QString());

    const bool color = on && placement_->auto_color.has_value();
    auto_color_->setEnabled(on);
    auto_color_->setChecked(color);
    light_->setEnabled(color);
    dark_->setEnabled(color);
    // Without automatic colour, the disabled swatches show the default AutoColor's colours.
    const layers::AutoColor shown = color ? *placement_->auto_color : layers::AutoColor{};
    light_->setColor(shown.light);
    dark_->setColor(shown.dark);
}

}  // namespace lumetra::app
