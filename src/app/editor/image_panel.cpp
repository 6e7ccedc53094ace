/*
 * Provides the editor panel for a logo (image) layer and a small preview widget that paints the
 * composed logo and passes presses, double-clicks, context-menu requests and resizes on as
 * signals. The panel takes its logo from a remembered file, a file dialog, the gallery or a logo
 * it draws itself, and keeps the picture and its mask in logo_ and mask_. Most control signals go
 * through changed(), which re-applies a chosen position preset and emits edited. loadLayer fills
 * the controls while their signals are blocked. applyTo and makeLayer write the controls back into
 * a layer record. Position is held either as x_/y_ centre fractions or, while anchored_ holds a
 * placement, as an anchor with a margin.
 */
#include "app/editor/image_panel.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include <QFile>

#include "app/controls/number_field.h"
#include "app/controls/slider_with_number.h"
#include "app/editor/anchor_controls.h"
#include "app/controls/color_swatch.h"
#include "app/controls/scrolling_page.h"
#include "app/common/qt_interop.h"
#include "core/editor/anchored_drag.h"
#include "app/common/picture_choice.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/editor/logo_preview.h"
#include "core/editor/panel_numbers.h"
#include "core/platform/data_dir.h"

namespace lumetra::app {

namespace fs = std::filesystem;
using editor::PositionPreset;

namespace {

// Top of both scale sliders; they run from 1 and start at 100.
constexpr int kScaleMax = 500;

// A picture from Qt with its alpha plane, as the engine's readers give one.
codecs::DecodedImage FromQImage(const QImage& image) {
    // ARGB32 is not premultiplied, so qRed, qGreen and qBlue give straight colours even for the
    // premultiplied built-in logo.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    codecs::DecodedImage out;
    out.bitmap = Bitmap(argb.width(), argb.height());
    // One alpha byte per pixel, row by row; the sizes are widened to size_t before multiplying.
    out.alpha.resize(size_t(argb.width()) * size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Stored in blue, green, red order.
            out.bitmap.at(x, y) = Bgr{uint8_t(qBlue(line[x])), uint8_t(qGreen(line[x])), uint8_t(qRed(line[x]))};
            out.alpha[size_t(y) * size_t(argb.width()) + size_t(x)] = uint8_t(qAlpha(line[x]));
        }
    }
    return out;
}

// The program's own logo, drawn here so it needs no file: a rounded plate with a sun mark and the name.
QImage BuiltInLogo() {
    QImage image(360, 140, QImage::Format_ARGB32_Premultiplied);
    // Outside the plate the picture stays fully transparent, so the mask made from its alpha hides
    // those pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0x89), 6));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRoundedRect(QRectF(8, 8, 344, 124), 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x4e, 0x89));
    p.drawEllipse(QPointF(70, 70), 40, 40);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(52, 92), QPointF(70, 46), QPointF(88, 92)}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(46);
    p.setFont(font);
    p.setPen(QColor(0x1d, 0x4e, 0x89));
    p.drawText(QRectF(120, 20, 230, 100), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Lumetra"));
    // The painter is ended before the image is returned, so all drawing is finished first.
    p.end();
    return image;
}

// Makes a horizontal slider with a range, a start value and a screen-reader name.
QSlider* MakeSlider(int min, int max, int value, const QString& name, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setValue(value);
    s->setAccessibleName(name);
    return s;
}


}  // namespace

// ------------------------------------------------------------------------------------------------- preview

LogoPreview::LogoPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logoPreview"));
    setAccessibleName(tr("Logo preview"));
    setMinimumSize(270, 136);
    // Grows sideways but keeps a fixed height of at least 136 pixels.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Enter opens the gallery and the menu key the context menu, as a double-click and a right click do.
    setFocusPolicy(Qt::StrongFocus);
}

void LogoPreview::keyPressEvent(QKeyEvent* event) {
    // Other keys go to QWidget, which raises the context menu event for the menu key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit doubleClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogoPreview::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void LogoPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The picture is drawn unscaled at the corner; the panel composes it at this widget's size, so
    // widget points match picture pixels.
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    p.setPen(palette().color(QPalette::Mid));
    // Shrunk by one pixel so the outline's right and bottom edges fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LogoPreview::mousePressEvent(QMouseEvent* event) {
    // The right button is left to the context menu; the point is in widget coordinates, which
    // pickColor uses as picture pixels.
    if (event->button() != Qt::RightButton) emit pressed(event->position().toPoint());
}

void LogoPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) emit doubleClicked();
}

// Global position, as QMenu::exec needs it.
void LogoPreview::contextMenuEvent(QContextMenuEvent* event) { emit menuRequested(event->globalPos()); }

void LogoPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel composes the picture for the new size.
    emit resized();
}

// --------------------------------------------------------------------------------------------------- panel

ImagePanel::ImagePanel(AppContext& context, QWidget* parent) : LayerPanel(parent), context_(context) {
    setObjectName(QStringLiteral("imagePanel"));
    // Built first: refreshPreview reads the preview and the colour-key controls.
    buildControls();
    // The logo chosen last, else our own.
    const std::string remembered = context_.settings.LogoFile();
    bool loaded = false;
    if (!remembered.empty()) {
        try {
            const fs::path path(remembered);  // the setting holds the file name's bytes
            // A missing file, a failed LoadLogo or any exception leaves loaded false, so the
            // built-in logo is used.
            if (layers::FilePictureReader().Exists(path)) {
                layers::ImageLayer probe{Bitmap(), Bitmap()};
                probe.Path = path;
                if (probe.LoadLogo()) {
                    // Copies of the loaded bitmaps, so the probe layer can go when this block
                    // ends.
                    logo_ = Bitmap::CreateCopy(probe.logo_map_bak);
                    mask_ = Bitmap::CreateCopy(probe.logo_mask_bak);
                    path_ = path;
                    loaded = true;
                }
            }
        } catch (const std::exception&) {
        }
    }
    if (!loaded) setBuiltInLogo();
    refreshPreview();
}

void ImagePanel::setBuiltInLogo() {
    const codecs::DecodedImage picture = FromQImage(BuiltInLogo());
    // The colours are flattened onto white and the alpha becomes a grey mask.
    logo_ = layers::FlattenedOnto(picture, Bgr{255, 255, 255});
    mask_ = layers::AlphaAsGrey(picture);
    // An empty path marks the logo as held in memory, which refreshPreview and logoPath report.
    path_.clear();
}

void ImagePanel::buildControls() {
    // The controls scroll when the editor gives the panel less height than they need.
    QWidget* content = ScrollingPage(this);
    // Kept for sizeHint.
    content_ = content;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);


    // This order is the order of the rows. The placement group must come before the look group,
    // because the look group puts presets_ into its row.
    buildLogoGroup(layout);
    buildScaleGroup(layout);
    buildEffectsGroup(layout);
    buildPlacementGroup(layout);
    buildLookGroup(layout);
    buildBottomRow(layout);
}

void ImagePanel::buildLogoGroup(QVBoxLayout* layout) {
    // The logo: link, file and gallery buttons, preview.
    auto* pick = new QHBoxLayout;
    // The label text is escaped into a link whose target is unused; activating it only opens the
    // file dialog.
    link_ = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Click to add a logo...").toHtmlEscaped()), this);
    link_->setObjectName(QStringLiteral("logoLink"));
    link_->setAccessibleName(tr("Click to add a logo..."));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    openFile_ = new QToolButton(this);
    openFile_->setObjectName(QStringLiteral("logoFileButton"));
    openFile_->setText(QStringLiteral("…"));
    openFile_->setToolTip(tr("Open a logo file"));
    openFile_->setAccessibleName(tr("Open a logo file"));
    gallery_ = new QPushButton(tr("Gallery..."), this);
    gallery_->setObjectName(QStringLiteral("logoGalleryButton"));
    gallery_->setToolTip(tr("Choose a logo from the template gallery"));
    pick->addWidget(link_, 1);
    pick->addWidget(openFile_);
    pick->addWidget(gallery_);
    layout->addLayout(pick);
    preview_ = new LogoPreview(this);
    preview_->setToolTip(tr("Double-click to choose a logo; right-click for more"));
    layout->addWidget(preview_);

    connect(link_, &QLabel::linkActivated, this, [this] { chooseFile(); });
    connect(openFile_, &QToolButton::clicked, this, &ImagePanel::chooseFile);
    connect(gallery_, &QPushButton::clicked, this, &ImagePanel::chooseFromGallery);
    connect(preview_, &LogoPreview::doubleClicked, this, &ImagePanel::chooseFromGallery);
    // A press on the preview picks the transparent colour, if keying is on.
    connect(preview_, &LogoPreview::pressed, this, &ImagePanel::pickColor);
    // A resized preview is composed again at its new size.
    connect(preview_, &LogoPreview::resized, this, &ImagePanel::refreshPreview);
    // The menu is shown modally and is destroyed when the lambda returns.
    connect(preview_, &LogoPreview::menuRequested, this, [this](QPoint at) {
        QMenu menu(this);
        menu.addAction(tr("Choose a picture"), this, &ImagePanel::chooseFromGallery);
        menu.addAction(tr("Invert"), this, &ImagePanel::invertLogo);
        menu.exec(at);
    });
}

void ImagePanel::buildScaleGroup(QVBoxLayout* layout) {
    // Scale.
    auto* scale = new QGridLayout;
    // The slider and box are taken by reference, so each call fills the panel's own members.
    auto scaleRow = [&](int row, const QString& caption, const QString& name, QSlider*& slider, QLineEdit*& box,
                        const char* sliderName, const char* boxName) {
        scale->addWidget(new QLabel(caption, this), row, 0);
        slider = MakeSlider(1, kScaleMax, 100, name, this);
        slider->setObjectName(QLatin1String(sliderName));
        scale->addWidget(slider, row, 1);
        // The "1" is overwritten by showScale below.
        box = new QLineEdit(QStringLiteral("1"), this);
        box->setObjectName(QLatin1String(boxName));
        box->setAccessibleName(name);
        box->setMaximumWidth(56);
        // Only digits and the decimal point are typed.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), box));
        // The validator also lets through empty text or several points; scaleBoxEntered reads
        // anything it cannot parse as 1.
        scale->addWidget(box, row, 2);
    };
    scaleRow(0, tr("W:"), tr("Width scale"), widthSlider_, widthBox_, "logoWidthSlider", "logoWidthBox");
    scaleRow(1, tr("H:"), tr("Height scale"), heightSlider_, heightBox_, "logoHeightSlider", "logoHeightBox");
    lock_ = new QCheckBox(tr("Lock"), this);
    lock_->setObjectName(QStringLiteral("logoLockCheck"));
    lock_->setToolTip(tr("Width and height change together"));
    lock_->setChecked(true);
    // The check box spans both rows, beside the two sliders.
    scale->addWidget(lock_, 0, 3, 2, 1);
    layout->addLayout(scale);
    showScale(widthBox_, 100);
    showScale(heightBox_, 100);

    // Toggling the lock does not bring the sliders into line; that happens the next time one of
    // them moves.
    connect(lock_, &QCheckBox::toggled, this, &ImagePanel::changed);

    connect(widthSlider_, &QSlider::valueChanged, this, &ImagePanel::widthMoved);
    connect(heightSlider_, &QSlider::valueChanged, this, &ImagePanel::heightMoved);
    connect(widthBox_, &QLineEdit::editingFinished, this, [this] { scaleBoxEntered(widthBox_, widthSlider_); });
    connect(heightBox_, &QLineEdit::editingFinished, this, [this] { scaleBoxEntered(heightBox_, heightSlider_); });
}

void ImagePanel::buildEffectsGroup(QVBoxLayout* layout) {
    // Shadow and colour key.
    auto* effects = new QGridLayout;
    shadow_ = new QCheckBox(tr("Shadow"), this);
    shadow_->setObjectName(QStringLiteral("logoShadowCheck"));
    shadowDistance_ = MakeNumberBox(editor::kLogoShadowDistanceRange, 5, tr("Distance:"), this);
    shadowDistance_->setObjectName(QStringLiteral("logoShadowDistance"));
    shadowSoftness_ = MakeNumberBox(editor::kLogoShadowSoftnessRange, 2, tr("Softness:"), this);
    shadowSoftness_->setObjectName(QStringLiteral("logoShadowSoftness"));
    shadowColor_ = new ColorSwatch(tr("Shadow colour"), RGBColor(0, 0, 0), this);
    shadowColor_->setObjectName(QStringLiteral("logoShadowColour"));
    effects->addWidget(shadow_, 0, 0);
    effects->addWidget(new QLabel(tr("Distance:"), this), 0, 1);
    effects->addWidget(shadowDistance_, 0, 2);
    effects->addWidget(new QLabel(tr("Softness:"), this), 0, 3);
    effects->addWidget(shadowSoftness_, 0, 4);
    effects->addWidget(shadowColor_, 0, 5);
    key_ = new QCheckBox(tr("Transparent Color"), this);
    key_->setObjectName(QStringLiteral("logoKeyCheck"));
    key_->setToolTip(tr("Press on the preview to pick the colour that becomes transparent"));
    tolerance_ = MakeNumberBox(editor::kLogoKeyToleranceRange, 10, tr("Tolerance:"), this);
    tolerance_->setObjectName(QStringLiteral("logoKeyTolerance"));
    keyColor_ = new ColorSwatch(tr("Transparent colour"), kWhiteColor, this);
    keyColor_->setObjectName(QStringLiteral("logoKeyColour"));
    effects->addWidget(key_, 1, 0);
    effects->addWidget(new QLabel(tr("Tolerance:"), this), 1, 1, 1, 2, Qt::AlignRight);
    effects->addWidget(tolerance_, 1, 3, 1, 2);
    effects->addWidget(keyColor_, 1, 5);
    layout->addLayout(effects);
    // Off until their check box is.
    for (QWidget* w : {shadowDistance_, shadowSoftness_}) w->setEnabled(false);
    shadowColor_->setEnabled(false);
    tolerance_->setEnabled(false);
    keyColor_->setEnabled(false);

    // Shadow changes do not refresh the preview, which composes only logo, mask and colour key.
    connect(shadow_, &QCheckBox::toggled, this, [this](bool on) {
        shadowDistance_->setEnabled(on);
        shadowSoftness_->setEnabled(on);
        shadowColor_->setEnabled(on);
        changed();
    });
    connect(shadowDistance_, &QSpinBox::valueChanged, this, &ImagePanel::changed);
    connect(shadowSoftness_, &QSpinBox::valueChanged, this, &ImagePanel::changed);
    connect(shadowColor_, &ColorSwatch::colorChosen, this, &ImagePanel::changed);
    // Keying changes the preview, so it is composed again. The cross cursor shows that a press on
    // the preview picks the colour.
    connect(key_, &QCheckBox::toggled, this, [this](bool on) {
        tolerance_->setEnabled(on);
        keyColor_->setEnabled(on);
        preview_->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
        refreshPreview();
        changed();
    });
    connect(tolerance_, &QSpinBox::valueChanged, this, [this] {
        refreshPreview();
        changed();
    });
    connect(keyColor_, &ColorSwatch::colorChosen, this, [this] {
        refreshPreview();
        changed();
    });
}

void ImagePanel::buildPlacementGroup(QVBoxLayout* layout) {
    // Single or tiled, spacing, position.
    auto* place = new QGridLayout;
    single_ = new QRadioButton(tr("Single"), this);
    single_->setObjectName(QStringLiteral("logoSingleRadio"));
    single_->setChecked(true);
    tile_ = new QRadioButton(tr("Tile"), this);
    tile_->setObjectName(QStringLiteral("logoTileRadio"));
    place->addWidget(single_, 0, 0);
    place->addWidget(tile_, 0, 1);
    spacing_ = new SliderWithNumber(editor::kTileSpacingRange, tr("Spacing"), QStringLiteral("logoSpacingSlider"),
                                    QStringLiteral("logoSpacingBox"), this);
    spacing_->setValue(1);
    place->addWidget(spacing_, 0, 2, 1, 3);
    place->addWidget(new QLabel(tr("X:"), this), 1, 0, Qt::AlignRight);
    xBox_ = MakeNumberBox(editor::kLogoPositionRange, 50, tr("X:"), this);
    xBox_->setObjectName(QStringLiteral("logoXBox"));
    xBox_->setSuffix(QStringLiteral(" %"));
    place->addWidget(xBox_, 1, 1);
    place->addWidget(new QLabel(tr("Y:"), this), 1, 2, Qt::AlignRight);
    yBox_ = MakeNumberBox(editor::kLogoPositionRange, 50, tr("Y:"), this);
    yBox_->setObjectName(QStringLiteral("logoYBox"));
    yBox_->setSuffix(QStringLiteral(" %"));
    place->addWidget(yBox_, 1, 3);
    layout->addLayout(place);
    // Spacing is shown only for tiling.
    spacing_->setVisible(false);
    spacing_->setEnabled(false);

    // The nine position buttons.
    presets_ = new QWidget(this);
    presets_->setObjectName(QStringLiteral("logoPresets"));
    auto* grid = new QGridLayout(presets_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    struct Preset {
        PositionPreset preset;
        int row, column;
        const char* arrow;
        const char* name;
        const char* object;
    };
    static const Preset kPresets[] = {
        {PositionPreset::kTopLeft, 0, 0, "↖", QT_TR_NOOP("Top left"), "logoTopLeftButton"},
        {PositionPreset::kTop, 0, 1, "↑", QT_TR_NOOP("Top"), "logoTopButton"},
        {PositionPreset::kTopRight, 0, 2, "↗", QT_TR_NOOP("Top right"), "logoTopRightButton"},
        {PositionPreset::kLeft, 1, 0, "←", QT_TR_NOOP("Left"), "logoLeftButton"},
        {PositionPreset::kCenter, 1, 1, "•", QT_TR_NOOP("Centre"), "logoCentreButton"},
        {PositionPreset::kRight, 1, 2, "→", QT_TR_NOOP("Right"), "logoRightButton"},
        {PositionPreset::kBottomLeft, 2, 0, "↙", QT_TR_NOOP("Bottom left"), "logoBottomLeftButton"},
        {PositionPreset::kBottom, 2, 1, "↓", QT_TR_NOOP("Bottom"), "logoBottomButton"},
        {PositionPreset::kBottomRight, 2, 2, "↘", QT_TR_NOOP("Bottom right"), "logoBottomRightButton"},
    };
    for (const Preset& p : kPresets) {
        auto* b = new QToolButton(presets_);
        b->setObjectName(QLatin1String(p.object));
        b->setText(QString::fromUtf8(p.arrow));
        b->setAccessibleName(tr(p.name));
        b->setToolTip(tr(p.name));
        b->setFixedSize(28, 24);
        grid->addWidget(b, p.row, p.column);
        const PositionPreset preset = p.preset;
        connect(b, &QToolButton::clicked, this, [this, preset] { presetChosen(preset); });
        // Buttons are stored by the preset's number, which showAnchor matches against the preset
        // of the anchor.
        presetButtons_[size_t(int(preset))] = b;
    }

    connect(tile_, &QRadioButton::toggled, this, &ImagePanel::tileChosen);
    connect(spacing_, &SliderWithNumber::valueChanged, this, &ImagePanel::changed);
    // Typing a position drops any preset, so changed() does not pull the logo back to it.
    connect(xBox_, &QSpinBox::valueChanged, this, [this](int v) {
        x_ = editor::ClampImagePosition(editor::PositionFraction(v));
        preset_ = PositionPreset::kNone;
        changed();
    });
    connect(yBox_, &QSpinBox::valueChanged, this, [this](int v) {
        y_ = editor::ClampImagePosition(editor::PositionFraction(v));
        preset_ = PositionPreset::kNone;
        changed();
    });
}

void ImagePanel::buildLookGroup(QVBoxLayout* layout) {
    // Opacity, rotation, auto-size.
    auto* look = new QGridLayout;
    look->addWidget(new QLabel(tr("Opacity:"), this), 0, 0);
    opacity_ = SliderWithNumber::Opacity(tr("Opacity"), QStringLiteral("logoOpacitySlider"),
                                         QStringLiteral("logoOpacityBox"), this);
    look->addWidget(opacity_, 0, 1);
    look->addWidget(new QLabel(tr("Rotation:"), this), 1, 0);
    rotation_ = SliderWithNumber::Rotation(tr("Rotation"), QStringLiteral("logoRotationSlider"),
                                           QStringLiteral("logoRotationBox"), this);
    look->addWidget(rotation_, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(look, 1);
    // The nine buttons sit beside opacity and rotation, so presets_ must already exist.
    bottom->addWidget(presets_);
    layout->addLayout(bottom);
    anchorControls_ = new AnchorControls(tr("Longer side"), 20.0, this);
    layout->addWidget(anchorControls_);
    // The logo's tint: a single-colour logo drawn in the light or the dark colour.
    auto* tint_row = new QHBoxLayout;
    auto* tint_label = new QLabel(tr("Tint:"), this);
    tint_label->setBuddy(anchorControls_->colorControls());
    tint_row->addWidget(tint_label);
    tint_row->addWidget(anchorControls_->colorControls());
    tint_row->addStretch(1);
    layout->addLayout(tint_row);
    // Anchor edits emit edited directly rather than calling changed(), so no preset is re-applied.
    connect(anchorControls_, &AnchorControls::changed, this, [this] {
        anchored_ = anchorControls_->placement();
        showAnchor();
        emit edited();
    });

    connect(opacity_, &SliderWithNumber::valueChanged, this, &ImagePanel::changed);
    connect(rotation_, &SliderWithNumber::valueChanged, this, &ImagePanel::changed);
}

void ImagePanel::buildBottomRow(QVBoxLayout* layout) {
    auto* auto_row = new QHBoxLayout;
    autoSize_ = new QCheckBox(tr("Size the logo to suit every photo"), this);
    autoSize_->setObjectName(QStringLiteral("logoAutoSizeCheck"));
    autoSize_->setChecked(true);
    autoSizeHint_ = new QToolButton(this);
    autoSizeHint_->setObjectName(QStringLiteral("logoAutoSizeHint"));
    autoSizeHint_->setText(QStringLiteral("?"));
    const QString hint = tr("Sizes the watermark to suit photos of different sizes.");
    autoSizeHint_->setToolTip(hint);
    autoSizeHint_->setAccessibleName(hint);
    auto_row->addWidget(autoSize_, 1);
    auto_row->addWidget(autoSizeHint_);
    layout->addLayout(auto_row);
    sizeHint_ = new QLabel(this);
    sizeHint_->setObjectName(QStringLiteral("logoSizeLabel"));
    layout->addWidget(sizeHint_);

    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("logoAddButton"));
    ok_->setToolTip(tr("Add the logo as a new layer"));
    // The OK button stays below the scrolling page, not inside it.
    PinBelowPage(this, ok_);
    layout->addStretch(1);

    // When auto-size is turned off, recomputeRatios returns at once and the last ratios stay.
    connect(autoSize_, &QCheckBox::toggled, this, [this] {
        recomputeRatios();
        changed();
    });
    connect(ok_, &QPushButton::clicked, this, &LayerPanel::addRequested);
}

void ImagePanel::changeEvent(QEvent* event) {
    LayerPanel::changeEvent(event);
    // showScale writes the current palette's text colour into each box, so a theme change must run
    // it again.
    if (event->type() == QEvent::PaletteChange) {
        showScale(widthBox_, widthSlider_->value());
        showScale(heightBox_, heightSlider_->value());
    }
}

QString ImagePanel::logoPath() const { return path_.empty() ? QString() : ToQString(path_); }
const QImage& ImagePanel::previewPicture() const { return preview_->picture(); }

void ImagePanel::changed() {
    // A preset position depends on the logo's size and the other settings, so it is worked out
    // again after each change.
    if (preset_ != PositionPreset::kNone) applyPreset();
    emit edited();
}

// The scale read-out: the slider ÷ 100, in orange while it reads exactly "1".
void ImagePanel::showScale(QLineEdit* box, int value) {
    const QString text = QString::fromStdString(editor::ScaleReadout(value));
    box->setText(text);
    QPalette pal = box->palette();
    // Any other reading uses the panel's normal text colour.
    pal.setColor(QPalette::Text, text == QLatin1String("1") ? QColor(255, 150, 0) : palette().color(QPalette::Text));
    box->setPalette(pal);
}

void ImagePanel::widthMoved(int value) {
    showScale(widthBox_, value);
    if (lock_->isChecked() && heightSlider_->value() != value) {
        // With the other slider's signals blocked, heightMoved does not run and nothing is emitted
        // twice, so its read-out is updated here by hand.
        const QSignalBlocker block(heightSlider_);
        heightSlider_->setValue(value);
        showScale(heightBox_, value);
    }
    // Ratios are worked out again before edited, so the emitted state already uses them.
    recomputeRatios();
    changed();
}

void ImagePanel::heightMoved(int value) {
    showScale(heightBox_, value);
    if (lock_->isChecked() && widthSlider_->value() != value) {
        const QSignalBlocker block(widthSlider_);
        widthSlider_->setValue(value);
        showScale(widthBox_, value);
    }
    recomputeRatios();
    changed();
}

void ImagePanel::scaleBoxEntered(QLineEdit* box, QSlider* slider) {
    bool ok = false;
    double number = box->text().toDouble(&ok);
    // Text that does not parse counts as 1.
    if (!ok) number = 1;
    // Any value from ScaleSliderValue outside 1..500 is pulled back to the nearer end.
    const int value = std::clamp(editor::ScaleSliderValue(number), slider->minimum(), slider->maximum());
    // An unchanged slider emits no valueChanged, so the box is rewritten here; typed text is shown
    // again as the read-out of the slider's value.
    if (slider->value() == value) {
        showScale(box, value);
        return;
    }
    slider->setValue(value);
}

void ImagePanel::recomputeRatios() {
    // Runs only with auto-size on and a logo present. It uses the logo's size, both slider values
    // and the photo's full and preview sizes.
    if (!autoSize_->isChecked() || logo_.empty()) return;
    const editor::LogoRatios r = editor::LogoAutoSizeRatios(
        logo_.Width, logo_.Height, widthSlider_->value(), heightSlider_->value(), photo_.width, photo_.height,
        photo_.previewWidth, photo_.previewHeight);
    ratioX_ = r.x;
    ratioY_ = r.y;
}

// Also runs when Single is chosen, because Tile then toggles off.
void ImagePanel::tileChosen(bool tiled) {
    spacing_->setVisible(tiled);
    spacing_->setEnabled(tiled);
    presets_->setVisible(!tiled);
    preset_ = PositionPreset::kNone;
    // Switching mode drops the preset and moves both coordinates back to the start position for
    // that mode.
    x_ = y_ = editor::LogoStartPosition(tiled);
    showPosition();
    emit edited();
}

void ImagePanel::showPosition() {
    // Blocked, so the box handlers do not run; they would clear preset_ and emit a change.
    const QSignalBlocker bx(xBox_), by(yBox_);
    xBox_->setValue(editor::PositionPercent(x_));
    yBox_->setValue(editor::PositionPercent(y_));
}

void ImagePanel::showAnchor() {
    anchorControls_->show(anchored_);
    for (size_t i = 0; i < presetButtons_.size(); ++i) {
        if (!presetButtons_[i]) continue;
        // Buttons can be checked only while anchored, and only the button for the current anchor
        // is checked.
        presetButtons_[i]->setCheckable(anchored_.has_value());
        presetButtons_[i]->setChecked(anchored_ && editor::PresetOfAnchor(anchored_->anchor) == PositionPreset(int(i)));
    }
    // While anchored, the anchor and margin decide the place, so X and Y cannot be typed.
    xBox_->setEnabled(!anchored_);
    yBox_->setEnabled(!anchored_);
}

void ImagePanel::presetChosen(PositionPreset preset) {
    // When anchored, a preset only changes the anchor and leaves x_ and y_ alone.
    if (anchored_) {
        anchored_->anchor = editor::AnchorOfPreset(preset);
        showAnchor();
        emit edited();
        return;
    }
    preset_ = preset;
    applyPreset();
    emit edited();
}

void ImagePanel::applyPreset() {
    // Needs a known preview size; before setPhoto it does nothing.
    if (preset_ == PositionPreset::kNone || photo_.previewWidth <= 0) return;
    // makeLayer always builds an ImageLayer, so the cast matches. This throwaway layer carries the
    // current settings into ApplyPreset.
    auto layer = std::unique_ptr<layers::ImageLayer>(static_cast<layers::ImageLayer*>(makeLayer().release()));
    const layers::PreviewScales scales =
        editor::PreviewScalesOf(photo_.width, photo_.height, photo_.previewWidth, photo_.previewHeight);
    // If ApplyPreset fails, x_ and y_ keep their values.
    if (editor::ApplyPreset(*layer, preset_, photo_.previewWidth, photo_.previewHeight, scales)) {
        x_ = layer->image_layer.X;
        y_ = layer->image_layer.Y;
        showPosition();
    }
}

std::optional<QPointF> ImagePanel::position() const {
    // An anchored logo with no measured box yet falls back to x_ and y_.
    if (anchored_ && measuredBox_) {
        const editor::CentreFraction c = editor::AnchoredCentre(anchorControls_->asDrawn(*anchored_), photo_.previewWidth,
                                                                photo_.previewHeight, measuredBox_->width,
                                                                measuredBox_->height);
        return QPointF(c.x, c.y);
    }
    return QPointF(x_, y_);
}

void ImagePanel::setPosition(QPointF centre) {
    if (anchored_) {
        // A drag keeps the anchor and changes the margin.
        const layers::BoxSize box = measuredBox_.value_or(layers::BoxSize{});
        const double margin = editor::MarginFromCentre(anchorControls_->asDrawn(*anchored_), photo_.previewWidth,
                                                       photo_.previewHeight, box.width, box.height,
                                                       {centre.x(), centre.y()});
        // The same margin emits nothing.
        if (margin == anchored_->margin_percent) return;
        anchored_->margin_percent = margin;
        anchorControls_->setMargin(margin);
        emit edited();
        return;
    }
    // A free drag drops the preset and clamps the centre.
    x_ = editor::ClampImagePosition(centre.x());
    y_ = editor::ClampImagePosition(centre.y());
    preset_ = PositionPreset::kNone;
    showPosition();
    emit edited();
}

void ImagePanel::refreshPreview() {
    // The key's on/off state, colour and tolerance go into the preview.
    editor::LogoKey key{key_->isChecked(), keyColor_->color(), tolerance_->value()};
    preview_->setPicture(ToQImage(editor::ComposeLogoPreview(logo_, mask_, key, preview_->width(), preview_->height())));
    // Which logo is shown, for screen readers: its file, or that it has none.
    preview_->setAccessibleDescription(path_.empty() ? tr("Logo held in memory") : ToQString(path_.filename()));
}

void ImagePanel::pickColor(QPoint at) {
    // Picking works only with keying on, and a point outside the picture is ignored.
    if (!key_->isChecked()) return;
    const QImage& picture = preview_->picture();
    if (!picture.valid(at)) return;
    keyColor_->setColor(FromQColor(picture.pixelColor(at)));
    refreshPreview();
    changed();
}

bool ImagePanel::loadLogoFile(const QString& path) {
    layers::ImageLayer probe{Bitmap(), Bitmap()};
    probe.Path = ToPath(path);
    try {
        // A false result is thrown, so it and any exception from loading lead to the same message.
        if (!probe.LoadLogo()) throw std::runtime_error("no file");
    } catch (const std::exception&) {
        OpenMessage(window(), tr("The picture cannot be read."), MessageButtons::kOkOnly);
        return false;
    }
    // The loaded bitmaps are moved in, since the probe is not used again.
    logo_ = std::move(probe.logo_map_bak);
    mask_ = std::move(probe.logo_mask_bak);
    path_ = probe.Path;
    // This tells applyTo to write the new picture into the layer.
    logoChanged_ = true;
    // The file is remembered for the next start.
    context_.settings.SetLogoFile(ToFileName(path));
    recomputeRatios();
    refreshPreview();
    changed();
    return true;
}

void ImagePanel::invertLogo() {
    if (logo_.empty()) return;
    // Only the colours are inverted; the mask is kept.
    logo_ = editor::InvertedColors(logo_);
    // The inverted picture is no longer the file's: it lives in memory (and is written beside an exported
    // design).
    path_.clear();
    logoChanged_ = true;
    refreshPreview();
    // Inverting does not change the size, so edited is emitted without re-applying a preset.
    emit edited();
}

void ImagePanel::chooseFile() {
    OpenPictureFile(this, tr("Pictures %1").arg(QLatin1String(kPictureFilter)),
                    [this](const QString& path) { loadLogoFile(path); });
}

void ImagePanel::chooseFromGallery() {
    // Two program folders, the example folder and its Logos folder, plus the user's own example
    // folder.
    GalleryFolders folders;
    const fs::path program = platform::ProgramDataFolder() / "Example";
    folders.programFolders = {program, program / "Logos"};
    folders.userFolder = context_.dataDir / "Example";
    // With no gallery callback set, nothing opens.
    if (!context_.openGallery) return;
    context_.openGallery(folders, window(), [this](const QString& choice, const QStringList&) { loadLogoFile(choice); });
}

void ImagePanel::fillRecord(layers::TMyImage_LAYER& rec) const {
    rec.Lock = lock_->isChecked();
    rec.width_scale = widthSlider_->value();
    rec.height_scale = heightSlider_->value();
    rec.opacity = opacity_->value();
    rec.rotate = rotation_->value();
    rec.isTile = tile_->isChecked();
    rec.tile_space = spacing_->value();
    // Position comes from x_ and y_, not from the boxes, which can be out of step while anchored.
    rec.X = x_;
    rec.Y = y_;
    rec.autosize = autoSize_->isChecked();
    rec.Image_ratio_x = ratioX_;
    rec.Image_ratio_y = ratioY_;
    rec.isshadow = shadow_->isChecked();
    rec.shadowDis = shadowDistance_->value();
    rec.shadowSoft = shadowSoftness_->value();
    rec.shadowColor = shadowColor_->color();
    rec.isColor = key_->isChecked();
    rec.ColorSub = tolerance_->value();
    rec.ColorValue = keyColor_->color();
}

void ImagePanel::loadLayer(const layers::Layer& layer) {
    // Layers of any other kind are ignored.
    if (layer.ID != layers::kImageLayer) return;
    const auto& image = static_cast<const layers::ImageLayer&>(layer);
    const layers::TMyImage_LAYER& rec = image.image_layer;
    logo_ = Bitmap::CreateCopy(image.logo_map_bak);
    mask_ = Bitmap::CreateCopy(image.logo_mask_bak);
    path_ = image.Path;
    // Cleared so applyTo keeps the layer's own pictures unless a new logo is chosen.
    logoChanged_ = false;
    const QList<QObject*> controls{lock_, widthSlider_, heightSlider_, single_, tile_, xBox_, yBox_,
                                   autoSize_, shadow_, shadowDistance_, shadowSoftness_, key_, tolerance_};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // The blockers live until the end of the function, so no handler runs and nothing is emitted
    // while the controls are filled.
    for (QObject* c : controls) blockers.push_back(std::make_unique<QSignalBlocker>(c));
    lock_->setChecked(rec.Lock);
    widthSlider_->setValue(rec.width_scale);
    heightSlider_->setValue(rec.height_scale);
    // widthMoved and heightMoved are blocked, so the read-outs are written here.
    showScale(widthBox_, widthSlider_->value());
    showScale(heightBox_, heightSlider_->value());
    opacity_->setValue(rec.opacity);
    rotation_->setValue(rec.rotate);
    (rec.isTile ? tile_ : single_)->setChecked(true);
    spacing_->setValue(rec.tile_space);
    // tileChosen is blocked, so the spacing and preset visibility are set by hand.
    spacing_->setVisible(rec.isTile);
    spacing_->setEnabled(rec.isTile);
    presets_->setVisible(!rec.isTile);
    x_ = rec.X;
    y_ = rec.Y;
    // A loaded layer starts with no preset, so changed() will not move it.
    preset_ = PositionPreset::kNone;
    showPosition();
    autoSize_->setChecked(rec.autosize);
    ratioX_ = rec.Image_ratio_x;
    ratioY_ = rec.Image_ratio_y;
    shadow_->setChecked(rec.isshadow);
    shadowDistance_->setValue(rec.shadowDis);
    shadowSoftness_->setValue(rec.shadowSoft);
    shadowColor_->setColor(rec.shadowColor);
    // The shadow and key toggles are blocked, so the enabled states and the cursor are set here.
    shadowDistance_->setEnabled(rec.isshadow);
    shadowSoftness_->setEnabled(rec.isshadow);
    shadowColor_->setEnabled(rec.isshadow);
    key_->setChecked(rec.isColor);
    tolerance_->setValue(rec.ColorSub);
    keyColor_->setColor(rec.ColorValue);
    tolerance_->setEnabled(rec.isColor);
    keyColor_->setEnabled(rec.isColor);
    preview_->setCursor(rec.isColor ? Qt::CrossCursor : Qt::ArrowCursor);
    // showAnchor then sets the preset buttons and the X and Y boxes to match the loaded anchor.
    anchored_ = image.anchored;
    showAnchor();
    refreshPreview();
}

void ImagePanel::applyTo(layers::Layer& layer) const {
    if (layer.ID != layers::kImageLayer) return;
    auto& image = static_cast<layers::ImageLayer&>(layer);
    // Settings and anchor are always written. Path and pictures, both the working and the _bak
    // copies, are written only after the logo was replaced.
    fillRecord(image.image_layer);
    image.anchored = anchored_;
    if (logoChanged_) {
        image.Path = path_;
        image.logo_map = Bitmap::CreateCopy(logo_);
        image.logo_mask = Bitmap::CreateCopy(mask_);
        image.logo_map_bak = Bitmap::CreateCopy(logo_);
        image.logo_mask_bak = Bitmap::CreateCopy(mask_);
    }
}

std::unique_ptr<layers::Layer> ImagePanel::makeLayer() const {
    // A new layer from the current logo, mask, path and settings.
    auto layer = std::make_unique<layers::ImageLayer>(logo_, mask_);
    layer->Path = path_;
    fillRecord(layer->image_layer);
    layer->anchored = anchored_;
    return layer;
}

std::unique_ptr<layers::Layer> ImagePanel::pendingLayer() const {
    // No logo means there is no layer to show.
    if (logo_.empty()) return nullptr;
    return makeLayer();
}

void ImagePanel::setPhoto(const PanelPhoto& photo) {
    photo_ = photo;
    // Ratios are made once a photo is known; a later photo keeps them (they are shares of any photo).
    if (ratioX_ == 0) recomputeRatios();
}

void ImagePanel::showMeasurements(const layers::LayerMeasurements& measured) {
    anchorControls_->showChosenAnchor(measured.chosen_anchor);
    // A box is taken only when one is given, so an earlier measurement stays.
    if (measured.panel_box) measuredBox_ = measured.panel_box;
    if (measured.picture_size) {
        // The measured picture size is converted from preview to full-photo pixels for the
        // read-out.
        const layers::BoxSize size = editor::SizeOnPhoto(*measured.picture_size, photo_.previewWidth,
                                                         photo_.previewHeight, photo_.width, photo_.height);
        sizeHint_->setText(tr("Size on this photo: %1 × %2").arg(size.width).arg(size.height));
    }
}

QSize ImagePanel::sizeHint() const {
    // The scroll bar's width is added, so the content fits beside a vertical bar.
    return content_ ? content_->sizeHint() + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0)
                    : LayerPanel::sizeHint();
}

}  // namespace lumetra::app
