/*
 * Builds the resize panel and mirrors an editor resize state, state_, in its widgets. Pixel and
 * percentage sizing both live under ResizeMode::kPanel, with pixel_mode choosing between them, and
 * the proportional modes are the ResizeMode values after kPanel. Each widget handler changes
 * state_, through an editor function or directly, usually calls showState to redraw every widget
 * with signals blocked, and emits edited. aspect_ is taken from the photo while the constrain box
 * is on and is passed to the width and height edits. loadLayer replaces state_ from a ResizeLayer,
 * and applyTo writes it back into one.
 */
#include "app/editor/resize_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/controls/scrolling_page.h"
#include "app/common/message_window.h"
#include "core/layers/resize_layer.h"
#include "core/editor/resize_panel.h"

namespace lumetra::app {

namespace {

// Copies by length, so the view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QSpinBox* SizeBox(const QString& name, const editor::FieldRange& range, const QString& suffix, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(range.minimum, range.maximum);
    s->setSingleStep(range.step);
    s->setAccessibleName(name);
    s->setSuffix(suffix);
    s->setKeyboardTracking(false);  // a typed number counts when editing finishes
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return s;
}

}  // namespace

ResizePanel::ResizePanel(QWidget* parent) : LayerPanel(parent) {
    setObjectName(QStringLiteral("resizePanel"));
    // Width and height are set to 0, so both optionals hold a value from the start.
    state_.pic_width = 0;
    state_.pic_height = 0;
    // The controls sit on a scrolling page; buildButtons pins Reset and OK below it.
    auto* root = new QVBoxLayout(ScrollingPage(this));
    root->setContentsMargins(0, 0, 4, 0);

    buildSourceGroup(root);
    buildPixelGroup(root);
    buildPercentGroup(root);
    buildProportionalControls(root);
    buildFilterRow(root);
    buildButtons(root);
    // Runs after every group exists, since showState touches widgets from all of them.
    showState();
}

void ResizePanel::buildSourceGroup(QVBoxLayout* root) {
    auto* source_box = new QGroupBox(tr("Source size"), this);
    auto* source = new QHBoxLayout(source_box);
    source_width_ = new QLabel(source_box);
    source_width_->setObjectName(QStringLiteral("sourceWidthLabel"));
    source_height_ = new QLabel(source_box);
    source_height_->setObjectName(QStringLiteral("sourceHeightLabel"));
    source_aspect_ = new QLabel(source_box);
    source_aspect_->setObjectName(QStringLiteral("sourceAspectLabel"));
    source->addWidget(source_width_);
    source->addWidget(new QLabel(QStringLiteral("\u00D7"), source_box));
    source->addWidget(source_height_);
    source->addSpacing(12);
    source->addWidget(source_aspect_);
    source->addStretch(1);
    root->addWidget(source_box);
}

void ResizePanel::buildPixelGroup(QVBoxLayout* root) {
    pixel_mode_ = new QRadioButton(tr("Pixel Mode"), this);
    pixel_mode_->setObjectName(QStringLiteral("resizePixelModeRadio"));
    root->addWidget(pixel_mode_);
    pixel_box_ = new QGroupBox(this);
    auto* pixel = new QGridLayout(pixel_box_);
    width_ = SizeBox(tr("Width"), editor::kResizeWidthRange, QString(), pixel_box_);
    width_->setObjectName(QStringLiteral("resizeWidthSpin"));
    height_ = SizeBox(tr("Height"), editor::kResizeHeightRange, QString(), pixel_box_);
    height_->setObjectName(QStringLiteral("resizeHeightSpin"));
    auto* width_label = new QLabel(tr("Width:"), pixel_box_);
    width_label->setBuddy(width_);
    auto* height_label = new QLabel(tr("Height:"), pixel_box_);
    height_label->setBuddy(height_);
    pixel->addWidget(width_label, 0, 0, Qt::AlignRight);
    pixel->addWidget(width_, 0, 1);
    pixel->addWidget(new QLabel(tr("pixels"), pixel_box_), 0, 2);
    pixel->addWidget(height_label, 1, 0, Qt::AlignRight);
    pixel->addWidget(height_, 1, 1);
    pixel->addWidget(new QLabel(tr("pixels"), pixel_box_), 1, 2);
    constrain_ = new QCheckBox(pixel_box_);
    constrain_->setObjectName(QStringLiteral("resizeConstrainCheck"));
    constrain_->setChecked(true);
    pixel->addWidget(constrain_, 2, 0, 1, 4);
    resolutions_ = new QComboBox(pixel_box_);
    resolutions_->setObjectName(QStringLiteral("commonResolutionList"));
    resolutions_->setAccessibleName(tr("Common sizes"));
    // The sizes fill the list in order, so a list index is also the index into CommonResolutions
    // that ChooseCommonResolution and showState use.
    for (const editor::CommonResolution& r : editor::CommonResolutions()) resolutions_->addItem(Q(r.name));
    auto* resolution_label = new QLabel(tr("Common sizes"), pixel_box_);
    resolution_label->setBuddy(resolutions_);
    pixel->addWidget(resolution_label, 3, 0, 1, 4);
    pixel->addWidget(resolutions_, 4, 0, 1, 4);
    pixel->setColumnStretch(3, 1);
    root->addWidget(pixel_box_);

    connect(pixel_mode_, &QRadioButton::toggled, this, [this](bool on) {
        // Only the button being turned on acts; it turns on panel sizing in pixels.
        if (!on) return;
        state_.pixel_mode = true;
        state_.mode = layers::ResizeMode::kPanel;
        showState();
        emit edited();
    });
    connect(width_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // With the lock on, EditPicWidth gets aspect_, as last set by setPhoto, loadLayer, Reset
        // or the constrain box.
        editor::EditPicWidth(state_, v, lockOn(), aspect_);
        showState();
        emit edited();
    });
    connect(height_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        editor::EditPicHeight(state_, v, lockOn(), aspect_);
        showState();
        emit edited();
    });
    connect(resolutions_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Index 0 is passed over: it is the entry showState selects when the fields match no
        // listed size.
        if (index <= 0) return;
        editor::ChooseCommonResolution(state_, index);
        showState();
        const QSignalBlocker block(resolutions_);
        resolutions_->setCurrentIndex(index);  // the fields it filled leave the list on its item
        emit edited();
    });
    connect(constrain_, &QCheckBox::toggled, this, [this](bool on) {
        // Turning the lock on takes the current photo's aspect; turning it off keeps aspect_ as it
        // was and only changes the caption.
        if (on) aspect_ = editor::ResizeAspectOf(photo_.width, photo_.height);
        updateCaption();
        emit edited();
    });
}

void ResizePanel::buildPercentGroup(QVBoxLayout* root) {
    percent_mode_ = new QRadioButton(tr("Percentage"), this);
    percent_mode_->setObjectName(QStringLiteral("resizePercentModeRadio"));
    root->addWidget(percent_mode_);
    percent_box_ = new QGroupBox(this);
    auto* percent = new QGridLayout(percent_box_);
    width_percent_ = SizeBox(tr("Width in percent"), editor::kResizePercentRange, QStringLiteral(" %"), percent_box_);
    width_percent_->setObjectName(QStringLiteral("resizeWidthPercentSpin"));
    height_percent_ = SizeBox(tr("Height in percent"), editor::kResizePercentRange, QStringLiteral(" %"), percent_box_);
    height_percent_->setObjectName(QStringLiteral("resizeHeightPercentSpin"));
    auto* wp_label = new QLabel(tr("Width:"), percent_box_);
    wp_label->setBuddy(width_percent_);
    auto* hp_label = new QLabel(tr("Height:"), percent_box_);
    hp_label->setBuddy(height_percent_);
    percent->addWidget(wp_label, 0, 0, Qt::AlignRight);
    percent->addWidget(width_percent_, 0, 1);
    percent->addWidget(hp_label, 1, 0, Qt::AlignRight);
    percent->addWidget(height_percent_, 1, 1);
    same_percent_ = new QCheckBox(tr("Height follows width"), percent_box_);
    same_percent_->setObjectName(QStringLiteral("resizeSamePercentCheck"));
    same_percent_->setChecked(true);
    percent->addWidget(same_percent_, 2, 0, 1, 3);
    percent->setColumnStretch(2, 1);
    root->addWidget(percent_box_);

    connect(percent_mode_, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        state_.pixel_mode = false;
        state_.mode = layers::ResizeMode::kPanel;
        showState();
        emit edited();
    });
    connect(width_percent_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // With Height follows width on, the height percent changes with the width.
        editor::EditWidthPercent(state_, v, same_percent_->isChecked());
        showState();
        emit edited();
    });
    connect(height_percent_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        editor::EditHeightPercent(state_, v);
        showState();
        emit edited();
    });
    connect(same_percent_, &QCheckBox::toggled, this, [this](bool on) {
        // Turning it on copies the width percent into the height at once; showState then disables
        // the height box.
        if (on) state_.height_percent = state_.width_percent;
        showState();
        emit edited();
    });
}

void ResizePanel::buildFilterRow(QVBoxLayout* root) {
    auto* filter_row = new QHBoxLayout;
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("resizeFilterList"));
    filter_->setAccessibleName(tr("Filter"));
    // The item texts are not translated: state_.filter stores the chosen text, and loadLayer maps
    // rec.smooth 0 to 2 to these same names.
    filter_->addItems({QStringLiteral("Smooth"), QStringLiteral("Sharpen"), QStringLiteral("Sawtooth")});
    auto* filter_label = new QLabel(tr("Filter:"), this);
    filter_label->setBuddy(filter_);
    filter_row->addWidget(filter_label);
    filter_row->addWidget(filter_);
    filter_row->addStretch(1);
    root->addLayout(filter_row);

    connect(filter_, qOverload<int>(&QComboBox::activated), this, [this] {
        // activated comes only from a user's choice, so showState's own setCurrentIndex does not
        // reach here.
        state_.filter = filter_->currentText().toStdString();
        emit edited();
    });
}

void ResizePanel::buildButtons(QVBoxLayout* root) {
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName(QStringLiteral("resizeResetButton"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("addResizeButton"));
    ok_->setToolTip(tr("Add the resize layer"));
    PinBelowPage(this, reset_);
    PinBelowPage(this, ok_);
    root->addStretch(1);

    connect(reset_, &QPushButton::clicked, this, [this] {
        editor::ResetResizePanel(state_);
        // After the editor's reset, a locked box takes the photo's aspect again.
        if (lockOn()) aspect_ = editor::ResizeAspectOf(photo_.width, photo_.height);
        showState();
        emit edited();
    });
    connect(ok_, &QPushButton::clicked, this, &ResizePanel::okClicked);
}

void ResizePanel::buildProportionalControls(QVBoxLayout* root) {
    proportional_mode_ = new QRadioButton(tr("Keep proportions"), this);
    proportional_mode_->setObjectName(QStringLiteral("resizeProportionalModeRadio"));
    proportional_mode_->setToolTip(tr("One size for photos of every shape and orientation"));
    root->addWidget(proportional_mode_);
    proportional_box_ = new QGroupBox(this);
    auto* grid = new QGridLayout(proportional_box_);
    proportional_list_ = new QComboBox(proportional_box_);
    proportional_list_->setObjectName(QStringLiteral("resizeProportionalList"));
    proportional_list_->setAccessibleName(tr("Resize by"));
    // In the order of the modes after kPanel.
    proportional_list_->addItems({tr("Long side"), tr("Short side"), tr("Fit inside"), tr("Width"), tr("Height")});
    target_ = SizeBox(tr("Target size"), editor::kResizeTargetRange, tr(" px"), proportional_box_);
    target_->setObjectName(QStringLiteral("resizeTargetSpin"));
    target_by_ = new QLabel(QStringLiteral("\u00D7"), proportional_box_);
    target_height_ = SizeBox(tr("Target height"), editor::kResizeTargetRange, tr(" px"), proportional_box_);
    target_height_->setObjectName(QStringLiteral("resizeTargetHeightSpin"));
    grid->addWidget(proportional_list_, 0, 0);
    grid->addWidget(target_, 0, 1);
    grid->addWidget(target_by_, 0, 2);
    grid->addWidget(target_height_, 0, 3);
    grid->setColumnStretch(4, 1);
    root->addWidget(proportional_box_);

    never_enlarge_ = new QCheckBox(tr("Never enlarge"), this);
    never_enlarge_->setObjectName(QStringLiteral("resizeNeverEnlargeCheck"));
    never_enlarge_->setToolTip(tr("Photos smaller than the target keep their size"));
    root->addWidget(never_enlarge_);
    resize_first_ = new QCheckBox(tr("Resize before the other layers"), this);
    resize_first_->setObjectName(QStringLiteral("resizeFirstCheck"));
    root->addWidget(resize_first_);
    order_note_ = new QLabel(this);
    order_note_->setObjectName(QStringLiteral("resizeOrderLabel"));
    order_note_->setWordWrap(true);
    root->addWidget(order_note_);

    connect(proportional_mode_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) chooseProportionalMode();
    });
    connect(proportional_list_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Item i maps to ResizeMode i + 1, and showState maps back with mode - 1, so the list must
        // keep the enum's order after kPanel.
        state_.mode = static_cast<layers::ResizeMode>(index + 1);
        showState();
        emit edited();
    });
    connect(target_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // One box serves two fields: in Fit inside it edits fit_width, otherwise side; no other
        // widget shows these values, so showState is not needed.
        if (state_.mode == layers::ResizeMode::kFitInside)
            state_.fit_width = v;
        else
            state_.side = v;
        emit edited();
    });
    connect(target_height_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        state_.fit_height = v;
        emit edited();
    });
    connect(never_enlarge_, &QCheckBox::toggled, this, [this](bool on) {
        state_.never_enlarge = on;
        emit edited();
    });
    connect(resize_first_, &QCheckBox::toggled, this, [this](bool on) {
        // showState runs only to change the order note.
        state_.resize_first = on;
        showState();
        emit edited();
    });
}

void ResizePanel::chooseProportionalMode() {
    // Defaults are applied only when coming from panel sizing; a proportional mode already set,
    // such as one loaded from a layer, is kept.
    if (state_.mode == layers::ResizeMode::kPanel) {
        // A photographer's resize: the long side, never enlarged, before the watermarks are drawn.
        state_.mode = layers::ResizeMode::kLongSide;
        // Only sizes of zero or less get starting values: 1600 for the side, 1600 by 1200 for fit
        // inside.
        if (state_.side <= 0) state_.side = 1600;
        if (state_.fit_width <= 0) state_.fit_width = 1600;
        if (state_.fit_height <= 0) state_.fit_height = 1200;
        state_.never_enlarge = true;
        state_.resize_first = true;
    }
    showState();
    emit edited();
}

void ResizePanel::setAddEnabled(bool enabled) { ok_->setEnabled(enabled); }

bool ResizePanel::lockOn() const { return constrain_->isChecked(); }

void ResizePanel::showState() {
    // Every widget is blocked so setting it from state_ does not run its handler, write back into
    // state_ or emit edited.
    const QSignalBlocker b1(pixel_mode_), b2(percent_mode_), b3(width_), b4(height_), b5(width_percent_),
        b6(height_percent_), b7(same_percent_), b8(filter_), b9(resolutions_), b10(proportional_mode_),
        b11(proportional_list_), b12(target_), b13(target_height_), b14(never_enlarge_), b15(resize_first_);
    const bool proportional = state_.mode != layers::ResizeMode::kPanel;
    const bool fit = state_.mode == layers::ResizeMode::kFitInside;
    // Exactly one mode button ends up checked: pixel or percent for kPanel by pixel_mode, or
    // proportional for any other mode.
    pixel_mode_->setChecked(!proportional && state_.pixel_mode);
    percent_mode_->setChecked(!proportional && !state_.pixel_mode);
    proportional_mode_->setChecked(proportional);
    pixel_box_->setEnabled(!proportional && state_.pixel_mode);
    percent_box_->setEnabled(!proportional && !state_.pixel_mode);
    proportional_box_->setEnabled(proportional);
    // Set only in a proportional mode; kPanel would map to index -1.
    if (proportional) proportional_list_->setCurrentIndex(int(state_.mode) - 1);
    // target_ shows fit_width in Fit inside and side otherwise, as its handler writes them.
    target_->setValue(fit ? state_.fit_width : state_.side);
    target_height_->setValue(state_.fit_height);
    target_by_->setVisible(fit);
    target_height_->setVisible(fit);
    never_enlarge_->setChecked(state_.never_enlarge);
    resize_first_->setChecked(state_.resize_first);
    order_note_->setText(state_.resize_first
                             ? tr("Order: the photo is resized first, so text and logos are drawn at the output size.")
                             : tr("Order: the resize applies where it stands in the layer list."));
    // An empty width or height shows as 0.
    width_->setValue(state_.pic_width.value_or(0));
    height_->setValue(state_.pic_height.value_or(0));
    // The list shows the item the two fields match, else "Custom".
    int item = 0;
    const auto list = editor::CommonResolutions();
    // Starting at 1 keeps item 0 for no match; an empty pic_width or pic_height matches nothing,
    // and with several matches the last wins.
    for (size_t i = 1; i < list.size(); ++i)
        if (state_.pic_width == list[i].width && state_.pic_height == list[i].height) item = int(i);
    // Set only when it differs, so an unchanged list is not touched.
    if (resolutions_->currentIndex() != item) resolutions_->setCurrentIndex(item);
    width_percent_->setValue(state_.width_percent);
    height_percent_->setValue(state_.height_percent);
    // The height percent box is usable only while Height follows width is off.
    height_percent_->setEnabled(!same_percent_->isChecked());
    filter_->setCurrentIndex(layers::SmoothIndex(state_.filter));
    updateCaption();
}

void ResizePanel::updateCaption() {
    // The caption is worked out from the lock and aspect_, so it follows either one changing.
    constrain_->setText(Q(editor::ConstrainCaption(lockOn(), aspect_)).trimmed());
}

void ResizePanel::okClicked() {
    // With no record from the panel, a message opens and no layer is requested.
    if (!editor::ResizeRecordFromPanel(state_, lockOn())) {
        OpenMessage(this, tr(editor::kResizeNoChangeMessage.data()), MessageButtons::kOkOnly);
        return;
    }
    emit addRequested();
}

void ResizePanel::setPhoto(const PanelPhoto& photo) {
    photo_ = photo;
    source_width_->setText(QString::number(photo.width));
    source_height_->setText(QString::number(photo.height));
    source_aspect_->setText(Q(editor::AspectReadout(photo.width, photo.height)));
    // The aspect follows a new photo only while the lock is on; otherwise aspect_ keeps its
    // earlier value.
    if (lockOn()) aspect_ = editor::ResizeAspectOf(photo.width, photo.height);
    updateCaption();
}

void ResizePanel::loadLayer(const layers::Layer& layer) {
    // Any layer that is not a ResizeLayer is ignored.
    const auto* r = dynamic_cast<const layers::ResizeLayer*>(&layer);
    if (!r) return;
    const layers::TMyResize_LAYER& rec = r->Resize_layer;
    // The layer's own settings, whole: nothing the panel held before stays (a percentage-mode layer of the
    // plain layout shows the 100 % it resizes by).
    state_ = r->EffectivePanel();
    static const char* kFilters[] = {"Smooth", "Sharpen", "Sawtooth"};
    // A smooth value outside 0 to 2 shows as Smooth.
    state_.filter = kFilters[rec.smooth >= 0 && rec.smooth <= 2 ? rec.smooth : 0];
    {
        // Blocked so setting the box does not run its handler, which would take the aspect and
        // emit edited.
        const QSignalBlocker block(constrain_);
        constrain_->setChecked(rec.lock);
    }
    // The aspect is taken here by hand, since the blocked handler does not do it.
    if (rec.lock) aspect_ = editor::ResizeAspectOf(photo_.width, photo_.height);
    showState();
}

void ResizePanel::applyTo(layers::Layer& layer) const {
    auto* r = dynamic_cast<layers::ResizeLayer*>(&layer);
    if (!r) return;
    layers::TMyResize_LAYER& rec = r->Resize_layer;
    // For a proportional mode the record is replaced only when the panel yields one; otherwise it
    // stays as it was.
    if (state_.mode != layers::ResizeMode::kPanel) {
        if (const auto proportional = editor::ResizeRecordFromPanel(state_, lockOn())) rec = *proportional;
        r->panel_state = state_;
        return;
    }
    // In percentage mode width and height are both written as -1; in pixel mode an empty size is
    // written as 0.
    rec.width = state_.pixel_mode ? state_.pic_width.value_or(0) : -1;
    rec.height = state_.pixel_mode ? state_.pic_height.value_or(0) : -1;
    rec.lock = lockOn();
    rec.smooth = layers::SmoothIndex(state_.filter);
    // The layer keeps what it resizes by: the panel is read only while the user edits the layer.
    r->panel_state = state_;
}

std::unique_ptr<layers::Layer> ResizePanel::makeLayer() const {
    auto layer = std::make_unique<layers::ResizeLayer>();
    applyTo(*layer);
    return layer;
}

// The pending preview layer is built exactly as an added one, from the panel's current state.
std::unique_ptr<layers::Layer> ResizePanel::pendingLayer() const { return makeLayer(); }

}  // namespace lumetra::app
