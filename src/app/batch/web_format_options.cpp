// The batch window's option groups of the web formats (WebP, AVIF, JPEG XL) and the row with the metadata
// and colour choices, which apply to every format.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "app/batch/format_options.h"

namespace lumetra::app {

namespace {

// Creates a spin box owned by owner and adds it to form as a labelled row. The label doubles as
// the accessible name for screen readers. setRange comes before setValue, so a default inside
// lo..hi is kept as given, while one outside would be clamped to the nearer end.
QSpinBox* WebNumberField(QWidget* owner, QFormLayout* form, const QString& label, const QString& name, int lo, int hi,
                      int value, const QString& hint) {
    auto* spin = new QSpinBox(owner);
    spin->setObjectName(name);
    spin->setRange(lo, hi);
    spin->setValue(value);
    spin->setAccessibleName(label);
    spin->setToolTip(hint);
    form->addRow(label, spin);
    return spin;
}

// Adds a full-width Lossless row whose toggled signal enables or disables the given quality box.
// The signal fires only on a change, so the quality box starts enabled alongside the unchecked
// box. A later setChecked(true), for example from stored options, disables it.
QCheckBox* LosslessCheck(QWidget* owner, QFormLayout* form, const QString& name, QSpinBox* quality) {
    auto* check = new QCheckBox(QObject::tr("Lossless"), owner);
    check->setObjectName(name);
    // A lossless file has no quality to choose.
    QObject::connect(check, &QCheckBox::toggled, quality, [quality](bool on) { quality->setEnabled(!on); });
    form->addRow(check);
    return check;
}

// Returns a titled group box with a new form layout installed on it. The form comes back through
// the reference parameter so the caller can add rows. The box has no parent until the caller
// places it.
QGroupBox* WebGroup(const QString& title, const QString& name, QFormLayout*& form) {
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    form = new QFormLayout(box);
    return box;
}

}  // namespace

QWidget* FormatOptionsPanel::makeWebpGroup() {
    QFormLayout* form = nullptr;
    QGroupBox* box = WebGroup(tr("WebP"), QStringLiteral("webpOptions"), form);
    // A default-constructed OutputOptions supplies the starting values, so each field opens at
    // OutputOptions' own defaults.
    const codecs::OutputOptions defaults;
    webp_quality_ = WebNumberField(box, form, tr("Quality:"), QStringLiteral("webpQualitySpin"), 1, 100,
                                defaults.webp_quality, tr("1 smallest file .. 100 best picture"));
    // Created after the quality box, because the check needs that pointer to disable it.
    webp_lossless_ = LosslessCheck(box, form, QStringLiteral("webpLosslessCheck"), webp_quality_);
    webp_effort_ = WebNumberField(box, form, tr("Effort:"), QStringLiteral("webpEffortSpin"), 0, 6, defaults.webp_effort,
                               tr("0 fastest .. 6 smallest file"));
    return box;
}

QWidget* FormatOptionsPanel::makeAvifGroup() {
    QFormLayout* form = nullptr;
    QGroupBox* box = WebGroup(tr("AVIF"), QStringLiteral("avifOptions"), form);
    const codecs::OutputOptions defaults;
    avif_quality_ = WebNumberField(box, form, tr("Quality:"), QStringLiteral("avifQualitySpin"), 1, 100,
                                defaults.avif_quality, tr("1 smallest file .. 100 best picture"));
    // Here a higher number means faster, unlike the effort fields: 0 is slowest and smallest, 10
    // is fastest.
    avif_speed_ = WebNumberField(box, form, tr("Speed:"), QStringLiteral("avifSpeedSpin"), 0, 10, defaults.avif_speed,
                              tr("0 slowest and smallest .. 10 fastest"));
    return box;
}

QWidget* FormatOptionsPanel::makeJxlGroup() {
    QFormLayout* form = nullptr;
    QGroupBox* box = WebGroup(tr("JPEG XL"), QStringLiteral("jxlOptions"), form);
    const codecs::OutputOptions defaults;
    jxl_quality_ = WebNumberField(box, form, tr("Quality:"), QStringLiteral("jxlQualitySpin"), 1, 100,
                               defaults.jxl_quality, tr("1 smallest file .. 100 best picture (90: visually lossless)"));
    jxl_lossless_ = LosslessCheck(box, form, QStringLiteral("jxlLosslessCheck"), jxl_quality_);
    // JPEG XL effort runs from 1 to 9, whereas WebP effort starts at 0.
    jxl_effort_ = WebNumberField(box, form, tr("Effort:"), QStringLiteral("jxlEffortSpin"), 1, 9, defaults.jxl_effort,
                              tr("1 fastest .. 9 smallest file"));
    return box;
}

QWidget* FormatOptionsPanel::makeMetadataRow() {
    auto* row = new QWidget(this);
    auto* form = new QFormLayout(row);
    // Zero margins, so this row's fields line up with the edges of whatever layout holds the row.
    form->setContentsMargins(0, 0, 0, 0);
    metadata_ = new QComboBox(row);
    metadata_->setObjectName(QStringLiteral("metadataCombo"));
    // In the order of codecs::MetadataChoice.
    metadata_->addItems({tr("Keep all"), tr("Remove location (GPS)"), tr("Author and copyright only"), tr("None")});
    metadata_->setAccessibleName(tr("Metadata"));
    metadata_->setToolTip(tr("Which of the photo's EXIF, XMP and IPTC data the output files carry"));
    form->addRow(tr("Metadata:"), metadata_);
    convert_to_srgb_ = new QCheckBox(tr("Convert colours to sRGB"), row);
    convert_to_srgb_->setObjectName(QStringLiteral("convertToSrgbCheck"));
    convert_to_srgb_->setToolTip(tr("Photos in Adobe RGB, Display P3 or another colour space are converted to sRGB, "
                                    "which every web browser shows correctly"));
    form->addRow(convert_to_srgb_);
    return row;
}

// Writes every option this panel shows into o. Fields of o that are not set here keep the values
// they already held.
void FormatOptionsPanel::webOptionsInto(codecs::OutputOptions& o) const {
    o.webp_quality = webp_quality_->value();
    o.webp_lossless = webp_lossless_->isChecked();
    o.webp_effort = webp_effort_->value();
    o.avif_quality = avif_quality_->value();
    o.avif_speed = avif_speed_->value();
    o.jxl_quality = jxl_quality_->value();
    o.jxl_lossless = jxl_lossless_->isChecked();
    o.jxl_effort = jxl_effort_->value();
    // The combo index is cast straight to MetadataChoice, which is why the items added in
    // makeMetadataRow must stay in the enum's order.
    o.metadata = codecs::MetadataChoice(metadata_->currentIndex());
    // An unchecked box keeps the photo's own colour space.
    o.color = convert_to_srgb_->isChecked() ? codecs::ColorChoice::Srgb : codecs::ColorChoice::Keep;
}

}  // namespace lumetra::app
