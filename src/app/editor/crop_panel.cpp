/*
 * Edits a crop held twice over: as edges in percent of the composed picture and as edges in pixels
 * of the full-size photo, plus the mode flags. Field entries, canvas drags (setPercent,
 * setPixels), reset and loaded layers change this state through the core editor's crop functions.
 * Then showEdges rewrites every control and the small view from the state without signalling, and
 * edited() reports the change. setPhoto supplies the full-size and preview dimensions, and
 * showComposed supplies the picture the view cuts from. loadLayer and applyTo copy the state to
 * and from a crop layer's record.
 */
#include "app/editor/crop_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "app/controls/number_field.h"
#include "app/controls/scrolling_page.h"
#include "app/common/message_window.h"
#include "core/imaging/rounding.h"

namespace lumetra::app {

namespace {

using editor::CropEdge;
// Index i means the same edge here, in the field arrays and in PercentEdge and PixelEdge: 0 left,
// 1 top, 2 right, 3 bottom.
constexpr CropEdge kEdges[] = {CropEdge::Left, CropEdge::Top, CropEdge::Right, CropEdge::Bottom};

QString PercentText(double v) { return QString::number(v, 'f', 1); }

// Returns a reference to edge i so callers can read or write it; any i other than 0 to 2 selects
// bottom.
double& PercentEdge(editor::CropPercent& c, int i) {
    return i == 0 ? c.left : i == 1 ? c.top : i == 2 ? c.right : c.bottom;
}
int& PixelEdge(editor::CropPixels& c, int i) { return i == 0 ? c.left : i == 1 ? c.top : i == 2 ? c.right : c.bottom; }

QString EdgeName(int i) {
    const QString names[] = {CropPanel::tr("Left"), CropPanel::tr("Top"), CropPanel::tr("Right"), CropPanel::tr("Bottom")};
    return names[i];
}

// An edge's caption and field: left and right in one column, top and bottom in the other.
void PlaceEdge(QGridLayout* grid, int i, QWidget* field) {
    const QString captions[] = {CropPanel::tr("Left:"), CropPanel::tr("Top:"), CropPanel::tr("Right:"),
                                CropPanel::tr("Bottom:")};
    // The label belongs to the field's group box, so it is enabled and disabled with the field.
    auto* label = new QLabel(captions[i], field->parentWidget());
    label->setBuddy(field);
    // Each edge takes a caption column and a field column; for example, top (i = 1) goes to row 0,
    // caption in column 2 and field in column 3, and right (i = 2) goes to row 1, columns 0 and 1.
    const int row = i == 0 || i == 1 ? 0 : 1;
    const int col = i == 0 || i == 2 ? 0 : 2;
    grid->addWidget(label, row, col, Qt::AlignRight);
    grid->addWidget(field, row, col + 1);
}

}  // namespace

CropPanel::CropPanel(QWidget* parent) : LayerPanel(parent) {
    setObjectName(QStringLiteral("cropPanel"));
    auto* root = new QVBoxLayout(ScrollingPage(this));
    root->setContentsMargins(0, 0, 4, 0);
    buildModeRow(root);
    buildPercentGroup(root);
    buildPixelGroup(root);
    buildPreview(root);
    buildButtons();
    showEdges();
}

void CropPanel::buildModeRow(QVBoxLayout* root) {
    auto* mode_row = new QHBoxLayout;
    percent_mode_ = new QRadioButton(tr("Crop Mode: Percentage"), this);
    percent_mode_->setObjectName(QStringLiteral("cropPercentModeRadio"));
    pixel_mode_ = new QRadioButton(tr("Crop Mode: Pixel"), this);
    pixel_mode_->setObjectName(QStringLiteral("cropPixelModeRadio"));
    mode_row->addWidget(percent_mode_);
    mode_row->addWidget(pixel_mode_);
    mode_row->addStretch(1);
    root->addLayout(mode_row);

    // A click and the toggled signal can both report the same choice; modeChosen ignores a choice
    // that changes nothing, so the work is done once.
    connect(percent_mode_, &QRadioButton::clicked, this, [this] { modeChosen(true); });
    // An assistive tool's toggle action checks a mode without a click; the buttons are exclusive, so the
    // percentage button's state is the choice.
    connect(percent_mode_, &QRadioButton::toggled, this, [this](bool on) { modeChosen(on); });
    connect(pixel_mode_, &QRadioButton::clicked, this, [this] { modeChosen(false); });
}

void CropPanel::buildPercentGroup(QVBoxLayout* root) {
    percent_box_ = new QGroupBox(tr("Percentage (%)"), this);
    auto* percent_grid = new QGridLayout(percent_box_);
    const char* names[] = {"cropLeftEdit", "cropTopEdit", "cropRightEdit", "cropBottomEdit"};
    for (int i = 0; i < 4; ++i) {
        auto* f = new NumberField(percent_box_);
        f->setObjectName(QLatin1String(names[i]));
        f->setAccessibleName(EdgeName(i));
        f->setRange(editor::kCropPercentRange);
        PlaceEdge(percent_grid, i, f);
        percent_fields_[size_t(i)] = f;
        const CropEdge edge = kEdges[i];
        // Each field reports its own edge when its entry is committed.
        connect(f, &NumberField::committed, this, [this, edge] { percentEntered(edge); });
    }
    keep_proportion_ = new QCheckBox(tr("Keep Proportion"), percent_box_);
    keep_proportion_->setObjectName(QStringLiteral("cropKeepProportionCheck"));
    keep_proportion_->setToolTip(tr("Keep the photo's proportions while editing the crop"));
    // The tick box spans columns 0 to 4, and column 5 takes the spare width so the fields stay
    // packed to the left.
    percent_grid->addWidget(keep_proportion_, 2, 0, 1, 5);
    percent_grid->setColumnStretch(5, 1);
    root->addWidget(percent_box_);

    // No edge changes, but later edits and lockOn() now behave differently, so the change is still
    // reported.
    connect(keep_proportion_, &QCheckBox::toggled, this, [this] { emit edited(); });
}

void CropPanel::buildPixelGroup(QVBoxLayout* root) {
    pixel_box_ = new QGroupBox(tr("Pixel (photo at full size)"), this);
    auto* pixel_grid = new QGridLayout(pixel_box_);
    const char* names[] = {"cropLeftPixelsEdit", "cropTopPixelsEdit", "cropRightPixelsEdit", "cropBottomPixelsEdit"};
    for (int i = 0; i < 4; ++i) {
        auto* f = new NumberField(pixel_box_);
        f->setObjectName(QLatin1String(names[i]));
        f->setAccessibleName(tr("%1 in pixels").arg(EdgeName(i)));
        f->setRange(editor::kCropPixelRange);
        PlaceEdge(pixel_grid, i, f);
        pixel_fields_[size_t(i)] = f;
        const CropEdge edge = kEdges[i];
        connect(f, &NumberField::committed, this, [this, edge] { pixelsEntered(edge); });
    }
    constrain_proportion_ = new QCheckBox(tr("Constrain Proportion:"), pixel_box_);
    constrain_proportion_->setObjectName(QStringLiteral("cropConstrainCheck"));
    pixel_grid->addWidget(constrain_proportion_, 2, 0, 1, 4);
    size_label_ = new QLabel(pixel_box_);
    size_label_->setObjectName(QStringLiteral("cropSizeLabel"));
    size_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pixel_grid->addWidget(size_label_, 3, 0, 1, 5);
    pixel_grid->setColumnStretch(5, 1);
    root->addWidget(pixel_box_);

    connect(constrain_proportion_, &QCheckBox::toggled, this, [this] { emit edited(); });
}

void CropPanel::buildPreview(QVBoxLayout* root) {
    auto* view_box = new QGroupBox(tr("Preview"), this);
    auto* view_layout = new QVBoxLayout(view_box);
    view_ = new QLabel(view_box);
    view_->setObjectName(QStringLiteral("cropView"));
    view_->setAccessibleName(tr("Cropped area"));
    view_->setAlignment(Qt::AlignCenter);
    view_->setMinimumSize(200, 150);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view_->setFrameShape(QFrame::StyledPanel);
    view_layout->addWidget(view_);
    // Stretch factor 1 gives the preview group the panel's spare height.
    root->addWidget(view_box, 1);
}

void CropPanel::buildButtons() {
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName(QStringLiteral("cropResetButton"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("addCropButton"));
    ok_->setToolTip(tr("Add the crop layer"));
    PinBelowPage(this, reset_);
    PinBelowPage(this, ok_);

    connect(reset_, &QPushButton::clicked, this, &CropPanel::reset);
    connect(ok_, &QPushButton::clicked, this, &CropPanel::addRequested);
}

void CropPanel::setAddEnabled(bool enabled) { ok_->setEnabled(enabled); }

bool CropPanel::lockOn() const {
    // Reports the lock of the current mode's group; the two locks are separate boxes.
    return mode_percent_ ? keep_proportion_->isChecked() : constrain_proportion_->isChecked();
}

// Percent edits are measured against the composed picture once one is shown, and against the
// photo's preview size before that.
int CropPanel::canvasWidth() const { return composed_.isNull() ? photo_.previewWidth : composed_.width(); }
int CropPanel::canvasHeight() const { return composed_.isNull() ? photo_.previewHeight : composed_.height(); }

void CropPanel::percentEntered(CropEdge edge) {
    const int i = int(edge);
    // The field's text is parsed into the edge under the percentage lock. showEdges runs either
    // way, so a rejected entry is replaced by the stored value, and edited() is emitted in both
    // cases.
    const bool accepted = editor::EditCropPercent(percent_, edge, percent_fields_[size_t(i)]->text().toStdString(),
                                                  keep_proportion_->isChecked(), canvasWidth(), canvasHeight());
    showEdges();
    if (!accepted) OpenMessage(this, tr(editor::kCropDigitMessage.data()), MessageButtons::kOkOnly);
    emit edited();
}

void CropPanel::pixelsEntered(CropEdge edge) {
    const int i = int(edge);
    // Pixel edges are measured against the full-size photo. The readout uses the resulting width
    // and height; for example, left 100, right 1100, top 50 and bottom 850 give 1000 by 800.
    const bool accepted = editor::EditCropPixels(pixels_, edge, pixel_fields_[size_t(i)]->text().toStdString(),
                                                 constrain_proportion_->isChecked(), photo_.width, photo_.height);
    pixels_set_ = true;
    if (accepted) size_readout_ = QString::fromStdString(
        editor::CropSizeReadout(pixels_.right - pixels_.left, pixels_.bottom - pixels_.top));
    showEdges();
    if (!accepted) {
        OpenMessage(this, tr(editor::kCropDigitMessage.data()), MessageButtons::kOkOnly);
        return;  // the field shows its last good value again; nothing changed
    }
    emit edited();
}

void CropPanel::modeChosen(bool percent) {
    // Returns early when the state already matches, so repeated reports of one choice emit
    // nothing.
    if (mode_percent_ == percent && mode_pixels_ == !percent) return;
    mode_percent_ = percent;
    mode_pixels_ = !percent;
    showEdges();
    emit edited();
}

void CropPanel::reset() {
    // The pixel edges are of the photo at full size, so they are taken from it (not from the reduced preview).
    const editor::CropReset r = editor::CropPanelReset(photo_.width, photo_.height);
    // Reset returns to percentage mode and clears the pixel lock with its signal blocked, so only
    // the single edited() at the end is emitted. The percentage lock is left as it is.
    percent_ = r.percent;
    pixels_ = r.pixels;
    // Without a known photo width, the pixel edges stay unset, so setPhoto fills them in when the
    // photo arrives.
    pixels_set_ = photo_.width > 0;
    mode_percent_ = true;
    mode_pixels_ = false;
    {
        const QSignalBlocker block(constrain_proportion_);
        constrain_proportion_->setChecked(false);
    }
    size_readout_.clear();
    showEdges();
    emit edited();
}

void CropPanel::setPercent(const editor::CropPercent& percent) {
    // The incoming edges go through the same limits and percentage lock as typed entries, against
    // the current canvas size.
    editor::SetCropPercent(percent_, percent, keep_proportion_->isChecked(), canvasWidth(), canvasHeight());
    showEdges();
    emit edited();
}

void CropPanel::setPixels(const editor::CropPixels& pixels) {
    editor::SetCropPixels(pixels_, pixels, constrain_proportion_->isChecked(), photo_.width, photo_.height);
    pixels_set_ = true;
    size_readout_ = QString::fromStdString(
        editor::CropSizeReadout(pixels_.right - pixels_.left, pixels_.bottom - pixels_.top));
    showEdges();
    emit edited();
}

void CropPanel::showEdges() {
    // Blocked so that setChecked does not reach modeChosen through toggled.
    const QSignalBlocker b1(percent_mode_), b2(pixel_mode_);
    percent_mode_->setChecked(mode_percent_);
    pixel_mode_->setChecked(!mode_percent_);
    // Only the current mode's group is enabled.
    percent_box_->setEnabled(mode_percent_);
    pixel_box_->setEnabled(!mode_percent_);
    for (int i = 0; i < 4; ++i) {
        percent_fields_[size_t(i)]->setText(PercentText(PercentEdge(percent_, i)));
        pixel_fields_[size_t(i)]->setText(QString::number(PixelEdge(pixels_, i)));
    }
    size_label_->setText(size_readout_);
    updateView();
}

void CropPanel::updateView() {
    // With no composed picture, the view is blank.
    if (composed_.isNull()) {
        view_->setPixmap(QPixmap());
        return;
    }
    QRect area;
    if (mode_percent_) {
        const editor::CropArea a = editor::CropPreviewArea(percent_, composed_.width(), composed_.height());
        area = QRect(a.x, a.y, a.width, a.height);
    } else {
        // In pixel mode, the full-size edges are scaled from the photo's size to the composed
        // picture's size.
        const editor::CropArea a = editor::CropPixelPreviewArea(pixels_, photo_.width, photo_.height,
                                                                composed_.width(), composed_.height());
        area = QRect(a.x, a.y, a.width, a.height);
    }
    // The area is clipped to the picture; if nothing of it lies on the picture, the view is blank.
    area = area.intersected(composed_.rect());
    if (area.isEmpty()) {
        view_->setPixmap(QPixmap());
        return;
    }
    // The view's contents size is clamped between 40×30 and 400×300; for example, 600×200 becomes
    // 400×200.
    const QSize room = view_->contentsRect().size().boundedTo(QSize(400, 300)).expandedTo(QSize(40, 30));
    const qreal dpr = devicePixelRatioF();
    // The image is scaled to room × dpr device pixels and then tagged with dpr, so it shows at the
    // room's logical size; at dpr 2, a 400×200 room gets an 800×400 image.
    QPixmap pm = QPixmap::fromImage(composed_.copy(area).scaled(room * dpr, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
    pm.setDevicePixelRatio(dpr);
    view_->setPixmap(pm);
}

void CropPanel::showComposed(const QImage& composed) {
    composed_ = composed;
    updateView();
}

void CropPanel::setPhoto(const PanelPhoto& photo) {
    photo_ = photo;
    // The first photo with a known width gives default pixel edges, unless edges were already set.
    if (!pixels_set_ && photo.width > 0) {
        pixels_ = editor::CropPanelReset(photo.width, photo.height).pixels;
        pixels_set_ = true;
    }
    showEdges();
}

void CropPanel::loadLayer(const layers::Layer& layer) {
    const auto* c = dynamic_cast<const layers::CropLayer*>(&layer);
    // Layers of any other kind are ignored.
    if (!c) return;
    const layers::TMyCrop_LAYER& r = c->Crop_layer;
    // mode_percent_ alone drives the controls; mode_pixels_ is carried back only by applyTo.
    mode_percent_ = r.Mode_Bfb;
    mode_pixels_ = r.Mode_pels;
    // The record's trim fields give the pixel edges and its rect fields give the percent edges,
    // each in the order left, top, right, bottom.
    pixels_ = {r.trim_x_old, r.trim_y_old, r.trim_x1_old, r.trim_y1_old};
    pixels_set_ = true;
    percent_ = {r.rect_x, r.rect_y, r.rect_x1, r.rect_y1};
    {
        const QSignalBlocker block(constrain_proportion_);
        // The stored lock belongs to the pixel group only, and it is set with the signal blocked
        // so loading emits nothing.
        constrain_proportion_->setChecked(r.lock);
    }
    size_readout_ = QString::fromStdString(
        editor::CropSizeReadout(pixels_.right - pixels_.left, pixels_.bottom - pixels_.top));
    // A loaded layer is shown but not reported as an edit.
    showEdges();
}

void CropPanel::applyTo(layers::Layer& layer) const {
    auto* c = dynamic_cast<layers::CropLayer*>(&layer);
    if (!c) return;
    layers::TMyCrop_LAYER& r = c->Crop_layer;
    r.Mode_Bfb = mode_percent_;
    r.Mode_pels = mode_pixels_;
    r.lock = constrain_proportion_->isChecked();
    r.rect_x = percent_.left;
    r.rect_y = percent_.top;
    r.rect_x1 = percent_.right;
    r.rect_y1 = percent_.bottom;
    r.trim_x_old = pixels_.left;
    r.trim_y_old = pixels_.top;
    r.trim_x1_old = pixels_.right;
    r.trim_y1_old = pixels_.bottom;
}

std::unique_ptr<layers::Layer> CropPanel::makeLayer() const {
    return editor::MakeCropLayer(pixels_, percent_, mode_percent_, constrain_proportion_->isChecked());
}

}  // namespace lumetra::app
