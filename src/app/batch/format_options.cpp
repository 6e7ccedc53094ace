/*
 * Builds the batch window's output-format panel: a format list above a stack of option pages, one
 * per format, then a "New DPI" row and the metadata row. Choosing a format swaps the stacked page
 * through showGroupOf, which also sizes the stack to the page shown. options() reads every
 * control, not only those of the shown page, into one codecs::OutputOptions, and setOptions()
 * writes such a record back, so a format that is switched away from keeps its settings. Radio
 * choices live in QButtonGroups whose ids are the enum values themselves, so both directions cast
 * ids straight to and from the enums.
 */
#include "app/batch/format_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/imaging/color.h"

namespace lumetra::app {

using codecs::Depth;
using codecs::OutputFormat;

namespace {


// Radio buttons of one group, laid out in a row; ids are the values they stand for.
QButtonGroup* RadioRow(QWidget* owner, QBoxLayout* into, const QList<QPair<QString, int>>& items, int checked_id,
                       const QString& name) {
    // The group owns no layout: the buttons sit in their own row, and the group only ties them
    // together and maps each one to its id. A QButtonGroup is exclusive unless told otherwise, so
    // one click turns the others off.
    auto* group = new QButtonGroup(owner);
    group->setObjectName(name);
    auto* row = new QHBoxLayout;
    for (const auto& [text, id] : items) {
        auto* button = new QRadioButton(text, owner);
        // Object names join the group name and the id, e.g. the name "icoSize" with id 32 gives
        // "icoSize32".
        button->setObjectName(name + QString::number(id));
        group->addButton(button, id);
        row->addWidget(button);
        // A checked_id that matches no item, such as -1, leaves every button off, and checkedId()
        // then reports -1.
        if (id == checked_id) button->setChecked(true);
    }
    // The stretch keeps the buttons packed to the left instead of spread across the width.
    row->addStretch();
    into->addLayout(row);
    return group;
}

QGroupBox* Group(const QString& title, const QString& name) {
    // Made without a parent; it gets one when the page holder's layout takes it.
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    return box;
}

// The swatch of a format's transparent colour.
ColorSwatch* MakeTransparentColorButton(const QString& name, QWidget* parent) {
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(name);
    swatch->setAccessibleName(QObject::tr("Transparent colour"));
    swatch->setToolTip(QObject::tr("Transparent colour"));
    // Every swatch starts white; setOptions overwrites this with the stored colour.
    swatch->setColor(RGBColor(255, 255, 255));
    return swatch;
}

}  // namespace


FormatOptionsPanel::FormatOptionsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* format_row = new QFormLayout;
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("formatCombo"));
    // The item order must follow OutputFormat's values, because formatIndex() and showGroupOf cast
    // the list index straight to that enum. An item inserted out of order would pick the wrong
    // format and the wrong page.
    format_->addItems({tr("Keep Original Format"), tr("JPEG Bitmap (*.jpg)"), tr("CompuServe Bitmap (*.gif)"),
                       tr("Windows Bitmap (*.bmp)"), tr("Targa Bitmap (*.tga)"), tr("TIFF Bitmap (*.tif)"),
                       tr("PaintBrush (*.pcx)"), tr("Portable Network Graphics (*.png)"), tr("Windows Icon (*.ico)"),
                       tr("WebP (*.webp)"), tr("AVIF (*.avif)"), tr("JPEG XL (*.jxl)")});
    format_->setAccessibleName(tr("Output format"));
    format_row->addRow(tr("Output format:"), format_);
    layout->addLayout(format_row);

    groups_ = new QStackedWidget(this);
    groups_->setObjectName(QStringLiteral("formatOptionGroups"));
    // Page 0 is shown for any format without options of its own. Unlike the other pages it is not
    // wrapped in a holder.
    empty_group_ = new QWidget;
    groups_->addWidget(empty_group_);
    // Each group keeps its own height at the top of the stack.
    auto page = [this](QWidget* group) {
        // Each group sits in a holder whose trailing stretch takes the spare height, so the group
        // box is never stretched taller than its contents.
        auto* holder = new QWidget;
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(group);
        v->addStretch();
        groups_->addWidget(holder);
        return holder;
    };
    // The holders are stored, not the group boxes, because showGroupOf compares these members with
    // the stack's pages; an inner box would match no page.
    jpeg_group_ = page(makeJpegGroup());
    gif_group_ = page(makeGifGroup());
    bmp_group_ = page(makeBmpGroup());
    tga_group_ = page(makeTgaGroup());
    tiff_group_ = page(makeTiffGroup());
    ico_group_ = page(makeIcoGroup());
    webp_group_ = page(makeWebpGroup());
    avif_group_ = page(makeAvifGroup());
    jxl_group_ = page(makeJxlGroup());
    layout->addWidget(groups_);

    auto* dpi_row = new QHBoxLayout;
    new_dpi_check_ = new QCheckBox(tr("New DPI"), this);
    new_dpi_check_->setObjectName(QStringLiteral("newDpiCheck"));
    new_dpi_ = new QSpinBox(this);
    new_dpi_->setObjectName(QStringLiteral("newDpiSpin"));
    new_dpi_->setAccessibleName(tr("New DPI"));
    // Starts at 96 and stays disabled until "New DPI" is ticked; the toggled connection below
    // keeps its enabled state in step with the box.
    new_dpi_->setRange(1, 10000);
    new_dpi_->setSingleStep(10);
    new_dpi_->setValue(96);
    new_dpi_->setEnabled(false);
    dpi_row->addWidget(new_dpi_check_);
    dpi_row->addWidget(new_dpi_);
    dpi_row->addStretch();
    layout->addLayout(dpi_row);
    connect(new_dpi_check_, &QCheckBox::toggled, new_dpi_, &QWidget::setEnabled);
    metadata_row_ = makeMetadataRow();
    layout->addWidget(metadata_row_);

    connect(format_, &QComboBox::currentIndexChanged, this, &FormatOptionsPanel::showGroupOf);
    format_->setCurrentIndex(int(OutputFormat::Jpeg));
    // Called directly because addItems already left the list at index 0 before the connection
    // existed, and setCurrentIndex emits nothing when the index does not change. Without this call
    // the page sizes would never be set. When the signal does fire, the second call only repeats
    // the same work.
    showGroupOf(format_->currentIndex());
}

QWidget* FormatOptionsPanel::makeJpegGroup() {
    QGroupBox* box = Group(tr("JPEG"), QStringLiteral("jpegOptions"));
    auto* layout = new QHBoxLayout(box);
    jpeg_quality_label_ = new QLabel(box);
    jpeg_quality_label_->setObjectName(QStringLiteral("jpegQualityLabel"));
    jpeg_quality_ = new QSlider(Qt::Horizontal, box);
    jpeg_quality_->setObjectName(QStringLiteral("jpegQualitySlider"));
    jpeg_quality_->setAccessibleName(tr("Quality:"));
    jpeg_quality_->setRange(1, 100);
    jpeg_quality_->setValue(98);
    // The label shows the number beside the slider, e.g. "Quality: 98"; the direct call below
    // fills it once before the slider is first moved.
    auto show = [this](int v) { jpeg_quality_label_->setText(tr("Quality: %1").arg(v)); };
    connect(jpeg_quality_, &QSlider::valueChanged, this, show);
    show(jpeg_quality_->value());
    layout->addWidget(jpeg_quality_label_);
    layout->addWidget(jpeg_quality_, 1);
    return box;
}

QWidget* FormatOptionsPanel::makeGifGroup() {
    QGroupBox* box = Group(tr("GIF"), QStringLiteral("gifOptions"));
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    gif_transparent_ = new QCheckBox(tr("Transparent colour"), box);
    gif_transparent_->setObjectName(QStringLiteral("gifTransparentCheck"));
    gif_color_ = MakeTransparentColorButton(QStringLiteral("gifColorButton"), box);
    // The swatch can be used only while the transparency box is ticked; both start off.
    gif_color_->setEnabled(false);
    connect(gif_transparent_, &QCheckBox::toggled, gif_color_, &QWidget::setEnabled);
    row->addWidget(gif_transparent_);
    row->addWidget(gif_color_);
    row->addStretch();
    layout->addLayout(row);
    gif_depth_ = RadioRow(box, layout,
                          {{tr("Monochrome"), int(Depth::Mono)},
                           {tr("16 Color"), int(Depth::Colors16)},
                           {tr("256 Color"), int(Depth::Colors256)}},
                          int(Depth::Colors256), QStringLiteral("gifDepth"));
    return box;
}

QWidget* FormatOptionsPanel::makeBmpGroup() {
    QGroupBox* box = Group(tr("BMP"), QStringLiteral("bmpOptions"));
    auto* layout = new QVBoxLayout(box);
    // Neither black-and-white button is on at first; once one is chosen, one stays on.
    bmp_black_white_ = RadioRow(box, layout,
                                {{tr("B/W"), int(codecs::BmpBlackWhite::Nearest)},
                                 {tr("B/W dithered"), int(codecs::BmpBlackWhite::Dithering)}},
                                -1, QStringLiteral("bmpBlackWhite"));
    bmp_depth_ = RadioRow(box, layout,
                          {{tr("16 Color"), int(Depth::Colors16)},
                           {tr("256 Color"), int(Depth::Colors256)},
                           {tr("24-Bit True Color"), int(Depth::TrueColor)}},
                          int(Depth::TrueColor), QStringLiteral("bmpDepth"));
    return box;
}

QWidget* FormatOptionsPanel::makeTgaGroup() {
    QGroupBox* box = Group(tr("TGA"), QStringLiteral("tgaOptions"));
    auto* layout = new QVBoxLayout(box);
    tga_compression_ = new QCheckBox(tr("Compression"), box);
    tga_compression_->setObjectName(QStringLiteral("tgaCompressionCheck"));
    layout->addWidget(tga_compression_);
    tga_depth_ = RadioRow(box, layout,
                          {{tr("Monochrome"), int(Depth::Mono)},
                           {tr("256 Color"), int(Depth::Colors256)},
                           {tr("24-Bit True Color"), int(Depth::TrueColor)}},
                          int(Depth::TrueColor), QStringLiteral("tgaDepth"));
    return box;
}

QWidget* FormatOptionsPanel::makeTiffGroup() {
    QGroupBox* box = Group(tr("TIFF"), QStringLiteral("tiffOptions"));
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Compression:"), box);
    tiff_compression_ = new QComboBox(box);
    tiff_compression_->setObjectName(QStringLiteral("tiffCompressionCombo"));
    tiff_compression_->addItems({tr("UNCOMPRESSED"), tr("LZW"), tr("JPEG"), tr("ZIP")});
    tiff_compression_->setAccessibleName(tr("Compression:"));
    label->setBuddy(tiff_compression_);
    row->addWidget(label);
    row->addWidget(tiff_compression_);
    row->addStretch();
    layout->addLayout(row);
    tiff_depth_ = RadioRow(box, layout,
                           {{tr("Monochrome"), int(Depth::Mono)},
                            {tr("256 Color"), int(Depth::Colors256)},
                            {tr("24-Bit True Color"), int(Depth::TrueColor)}},
                           int(Depth::TrueColor), QStringLiteral("tiffDepth"));
    return box;
}

QWidget* FormatOptionsPanel::makeIcoGroup() {
    QGroupBox* box = Group(tr("ICO"), QStringLiteral("icoOptions"));
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    ico_transparent_ = new QCheckBox(tr("Transparent colour"), box);
    ico_transparent_->setObjectName(QStringLiteral("icoTransparentCheck"));
    ico_color_ = MakeTransparentColorButton(QStringLiteral("icoColorButton"), box);
    ico_color_->setEnabled(false);
    connect(ico_transparent_, &QCheckBox::toggled, ico_color_, &QWidget::setEnabled);
    row->addWidget(ico_transparent_);
    row->addWidget(ico_color_);
    row->addStretch();
    layout->addLayout(row);
    // The ids here are pixel sizes, not enum values, so options() hands ico_size the edge length
    // directly, e.g. 32 for "32*32".
    ico_size_ = RadioRow(box, layout, {{tr("16*16"), 16}, {tr("32*32"), 32}, {tr("64*64"), 64}}, 32,
                         QStringLiteral("icoSize"));
    ico_depth_ = RadioRow(box, layout,
                          {{tr("16 Color"), int(Depth::Colors16)},
                           {tr("256 Color"), int(Depth::Colors256)},
                           {tr("16M Color"), int(Depth::TrueColor)}},
                          int(Depth::Colors256), QStringLiteral("icoDepth"));
    return box;
}

void FormatOptionsPanel::showGroupOf(int index) {
    // Starts at the empty page, so the default branch, and any index outside the enum, show no
    // options.
    QWidget* group = empty_group_;
    switch (OutputFormat(index)) {
        case OutputFormat::Jpeg: group = jpeg_group_; break;
        case OutputFormat::Gif: group = gif_group_; break;
        case OutputFormat::Bmp: group = bmp_group_; break;
        case OutputFormat::Tga: group = tga_group_; break;
        case OutputFormat::Tiff: group = tiff_group_; break;
        case OutputFormat::Ico: group = ico_group_; break;
        case OutputFormat::Webp: group = webp_group_; break;
        case OutputFormat::Avif: group = avif_group_; break;
        case OutputFormat::Jxl: group = jxl_group_; break;
        default: break;
    }
    // The stack takes the height of the group shown, not of the tallest one, so no empty band stays under a
    // short group.
    for (int i = 0; i < groups_->count(); ++i) {
        QWidget* page = groups_->widget(i);
        // Ignored lets a hidden page shrink to nothing in the stack's size hint. For example, with
        // BMP's two radio rows hidden and JPEG's single row shown, the stack asks only for JPEG's
        // height.
        page->setSizePolicy(QSizePolicy::Preferred, page == group ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    groups_->setCurrentWidget(group);
    // updateGeometry makes the parent layout ask for the new size hint; without it the old height
    // could stay until something else triggers a relayout.
    groups_->updateGeometry();
}

int FormatOptionsPanel::formatIndex() const { return format_->currentIndex(); }

void FormatOptionsPanel::setFormatIndex(int index) {
    // Out-of-range input falls back to JPEG. For example, -1, or a stored 12 when the 12 items run
    // from 0 to 11, both give Jpeg's index.
    format_->setCurrentIndex(index >= 0 && index < format_->count() ? index : int(OutputFormat::Jpeg));
}

codecs::OutputOptions FormatOptionsPanel::options() const {
    // Every group is read, shown or not, so the record also carries the settings of formats other
    // than the chosen one.
    codecs::OutputOptions o;
    o.format = OutputFormat(formatIndex());
    o.jpeg_quality = jpeg_quality_->value();
    o.gif_transparent = gif_transparent_->isChecked();
    o.gif_color = gif_color_->color();
    o.gif_depth = Depth(gif_depth_->checkedId());
    // -1 means neither black-and-white button has been chosen, and it maps to Off; otherwise the
    // checked id is the enum value itself.
    o.bmp_black_white =
        bmp_black_white_->checkedId() < 0 ? codecs::BmpBlackWhite::Off : codecs::BmpBlackWhite(bmp_black_white_->checkedId());
    o.bmp_depth = Depth(bmp_depth_->checkedId());
    o.tga_compression = tga_compression_->isChecked();
    o.tga_depth = Depth(tga_depth_->checkedId());
    // The compression index is cast directly, so the list's item order must follow
    // TiffCompression's values.
    o.tif_compression = codecs::TiffCompression(tiff_compression_->currentIndex());
    o.tif_depth = Depth(tiff_depth_->checkedId());
    o.ico_transparent = ico_transparent_->isChecked();
    o.ico_color = ico_color_->color();
    o.ico_size = ico_size_->checkedId();
    o.ico_depth = Depth(ico_depth_->checkedId());
    o.new_dpi_enabled = new_dpi_check_->isChecked();
    o.new_dpi = new_dpi_->value();
    // The web-format fields are filled in by webOptionsInto.
    webOptionsInto(o);
    return o;
}

void FormatOptionsPanel::setOptions(const codecs::OutputOptions& o) {
    // An id with no button changes nothing and keeps the current choice. For example, an ico_size
    // of 48 leaves 32*32 on.
    auto check = [](QButtonGroup* group, int id) {
        if (QAbstractButton* button = group->button(id)) button->setChecked(true);
    };
    // Set first; through currentIndexChanged this also switches the page that is shown.
    setFormatIndex(int(o.format));
    jpeg_quality_->setValue(o.jpeg_quality);
    gif_transparent_->setChecked(o.gif_transparent);
    gif_color_->setColor(o.gif_color);
    check(gif_depth_, int(o.gif_depth));
    // The black-and-white pair starts with neither on; a group of exclusive buttons cannot be emptied by
    // checking, so "off" turns exclusiveness off for a moment.
    if (o.bmp_black_white == codecs::BmpBlackWhite::Off) {
        bmp_black_white_->setExclusive(false);
        for (QAbstractButton* button : bmp_black_white_->buttons()) button->setChecked(false);
        bmp_black_white_->setExclusive(true);
    } else {
        check(bmp_black_white_, int(o.bmp_black_white));
    }
    check(bmp_depth_, int(o.bmp_depth));
    tga_compression_->setChecked(o.tga_compression);
    check(tga_depth_, int(o.tga_depth));
    tiff_compression_->setCurrentIndex(int(o.tif_compression));
    check(tiff_depth_, int(o.tif_depth));
    ico_transparent_->setChecked(o.ico_transparent);
    ico_color_->setColor(o.ico_color);
    check(ico_size_, o.ico_size);
    check(ico_depth_, int(o.ico_depth));
    new_dpi_check_->setChecked(o.new_dpi_enabled);
    // new_dpi is cast to int, and the spin box clamps it to 1..10000.
    new_dpi_->setValue(int(o.new_dpi));
    webp_quality_->setValue(o.webp_quality);
    webp_lossless_->setChecked(o.webp_lossless);
    webp_effort_->setValue(o.webp_effort);
    avif_quality_->setValue(o.avif_quality);
    avif_speed_->setValue(o.avif_speed);
    jxl_quality_->setValue(o.jxl_quality);
    jxl_lossless_->setChecked(o.jxl_lossless);
    jxl_effort_->setValue(o.jxl_effort);
    metadata_->setCurrentIndex(int(o.metadata));
    // Any colour choice other than Srgb leaves the box unticked.
    convert_to_srgb_->setChecked(o.color == codecs::ColorChoice::Srgb);
}

void FormatOptionsPanel::setRunning(bool running) {
    // Disabling groups_ and metadata_row_ also disables every control inside them, because
    // children follow their parent's enabled state.
    format_->setEnabled(!running);
    new_dpi_check_->setEnabled(!running);
    groups_->setEnabled(!running);
    metadata_row_->setEnabled(!running);
}

}  // namespace lumetra::app
