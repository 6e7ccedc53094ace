/*
 * Builds a panel that edits a frame layer from three parts (texture, pattern and outer line), a
 * relative-size row and an Add button, and turns every control change into one edited() signal
 * after checking that the chosen files still exist. On first show it lists the texture and pattern
 * folders and decodes each file on a QtConcurrent worker. The worker posts progress and the usable
 * file lists back to the GUI thread through queued calls, and listsArrived then takes the first
 * pictures and switches off any part that has none. A texture or pattern chosen from the gallery
 * callback or the file dialog goes through takeTexture or takePattern, which decode the file and
 * keep its path, a preview icon and, for a pattern, its colour and alpha bitmaps. fillRecord,
 * applyTo, makeLayer and loadLayer copy values between the controls and a FrameLayer's record,
 * paths and pattern bitmaps; the destructor cancels the worker and waits for it before the members
 * go.
 */
#include "app/editor/frame_panel.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <system_error>

#include "app/controls/color_swatch.h"
#include "app/controls/number_field.h"
#include "app/controls/scrolling_page.h"
#include "app/common/qt_interop.h"
#include "app/common/picture_choice.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "app/common/progress_window.h"
#include "app/controls/slider_with_number.h"
#include "core/codecs/decode.h"
#include "core/editor/panel_numbers.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/picture_reader.h"
#include "core/platform/data_dir.h"
#include "core/thumbnails/gallery_grid.h"

namespace lumetra::app {

namespace fs = std::filesystem;

namespace {

// Side in pixels of the square preview icon; the button is 8 pixels larger in each dimension to
// leave a margin round the icon.
constexpr int kPictureSide = 104;



// The button shows only an icon, so the name serves as both its accessible name and its tooltip.
QToolButton* MakePicture(const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setIconSize(QSize(kPictureSide, kPictureSide));
    b->setFixedSize(kPictureSide + 8, kPictureSide + 8);
    return b;
}

// The "#" target is never followed; callers react to linkActivated instead. The text is
// HTML-escaped so any markup characters in a translation show as written, and the keyboard flag
// lets the link be activated without a mouse.
QLabel* MakeLink(const QString& text, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setAccessibleName(text);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

// scaled() keeps Qt's default IgnoreAspectRatio, so a 300x100 picture is squeezed to 104x104. A
// null picture gives an empty icon, which clears the button.
QIcon Stretched(const QImage& picture) {
    if (picture.isNull()) return {};
    return QIcon(QPixmap::fromImage(picture.scaled(kPictureSide, kPictureSide)));
}

// A pattern's colours laid onto white through its opacity, as the picture button shows it.
QImage PatternShown(const Bitmap& map, const Bitmap& mask) {
    // When the map is empty or the mask has a different size, the colours are shown alone, without
    // transparency.
    if (map.empty() || mask.Width != map.Width || mask.Height != map.Height) return ToQImage(map);
    codecs::DecodedImage picture;
    picture.bitmap = Bitmap::CreateCopy(map);
    picture.alpha.resize(size_t(map.Width) * size_t(map.Height));
    // The mask's green channel becomes the alpha, stored row by row at y*Width+x; on a 4-wide map,
    // pixel (1,2) lands at index 9.
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) picture.alpha[size_t(y) * size_t(map.Width) + size_t(x)] = mask.at(x, y).g;
    return ToQImage(layers::FlattenedOnto(picture, Bgr{255, 255, 255}));
}

}  // namespace

// Both kinds list the program folder before the user's data folder; the user folders are also kept
// on their own for the gallery.
FrameFolders DefaultFrameFolders(const AppContext& context) {
    const fs::path program = platform::ProgramDataFolder();
    FrameFolders f;
    f.userTextures = context.dataDir / "Texture";
    f.userPatterns = context.dataDir / "Pattern";
    f.textures = {program / "Texture", f.userTextures};
    f.patterns = {program / "Pattern", f.userPatterns};
    return f;
}

// Delegates with the default folders; the other constructor lets a caller pass its own folders.
FramePanel::FramePanel(AppContext& context, QWidget* parent)
    : FramePanel(context, DefaultFrameFolders(context), parent) {}

// The controls are built before updateEnabled so the enabled state matches the initial boxes
// (texture off, pattern on, outline off). The picture lists are not loaded here but on first show.
FramePanel::FramePanel(AppContext& context, FrameFolders folders, QWidget* parent)
    : LayerPanel(parent), context_(context), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("framePanel"));
    buildControls();
    updateEnabled();
}

FramePanel::~FramePanel() {
    // The worker posts to this panel; it must be gone first.
    if (listsToken_) listsToken_->request();
    // Blocks until the worker returns; if buildLists never ran, the future is empty and this
    // returns at once.
    worker_.waitForFinished();
}

void FramePanel::buildControls() {
    // The controls scroll when the editor gives the panel less height than they need.
    QWidget* content = ScrollingPage(this);
    // Kept so sizeHint can report the full height of the scrolling content.
    content_ = content;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);

    // Texture.
    auto* textureBox = new QGroupBox(this);
    auto* tg = new QGridLayout(textureBox);
    texture_ = new QCheckBox(tr("Texture"), textureBox);
    texture_->setObjectName(QStringLiteral("textureCheck"));
    tg->addWidget(texture_, 0, 0, 1, 2);
    texturePicture_ = MakePicture(tr("Texture picture"), textureBox);
    texturePicture_->setObjectName(QStringLiteral("texturePicture"));
    // The picture spans grid rows 1 to 4 of column 0, so the buttons, link, type and size rows sit
    // beside it in columns 1 to 3.
    tg->addWidget(texturePicture_, 1, 0, 4, 1);
    textureGallery_ = new QPushButton(tr("Gallery..."), textureBox);
    textureGallery_->setObjectName(QStringLiteral("textureGalleryButton"));
    textureGallery_->setToolTip(tr("Choose a texture from the template gallery"));
    textureFile_ = new QToolButton(textureBox);
    textureFile_->setObjectName(QStringLiteral("textureFileButton"));
    textureFile_->setText(QStringLiteral("…"));
    textureFile_->setAccessibleName(tr("Open a texture file"));
    textureFile_->setToolTip(tr("Open a texture file"));
    auto* tbuttons = new QHBoxLayout;
    tbuttons->addWidget(textureGallery_);
    tbuttons->addWidget(textureFile_);
    tbuttons->addStretch(1);
    tg->addLayout(tbuttons, 1, 1, 1, 3);
    textureLink_ = MakeLink(tr("Click to add a texture..."), textureBox);
    textureLink_->setObjectName(QStringLiteral("textureLink"));
    tg->addWidget(textureLink_, 2, 1, 1, 3);
    tg->addWidget(new QLabel(tr("Type:"), textureBox), 3, 1);
    shape_ = new QComboBox(textureBox);
    shape_->setObjectName(QStringLiteral("textureShapeCombo"));
    shape_->setAccessibleName(tr("Type:"));
    // fillRecord stores this index as Texture_line_Type and loadLayer clamps it to 0..2, so
    // reordering or adding items changes what saved layers mean.
    shape_->addItems({tr("Rectangle"), tr("Ellipse"), tr("Diamond")});
    tg->addWidget(shape_, 3, 2);
    tg->addWidget(new QLabel(tr("Size:"), textureBox), 4, 1);
    // Range from editor::kFrameSizeRange, starting at 30.
    size_ = MakeNumberBox(editor::kFrameSizeRange, 30, tr("Size:"), textureBox);
    size_->setObjectName(QStringLiteral("textureSizeBox"));
    tg->addWidget(size_, 4, 2);
    innerLine_ = new QCheckBox(tr("Inner Line"), textureBox);
    innerLine_->setObjectName(QStringLiteral("innerLineCheck"));
    tg->addWidget(innerLine_, 5, 0);
    tg->addWidget(new QLabel(tr("Width:"), textureBox), 5, 1);
    innerWidth_ = MakeNumberBox(editor::kFrameLineWidthRange, 3, tr("Width:"), textureBox);
    innerWidth_->setObjectName(QStringLiteral("innerLineWidthBox"));
    tg->addWidget(innerWidth_, 5, 2);
    innerColor_ = new ColorSwatch(tr("Color"), kWhiteColor, textureBox);
    innerColor_->setObjectName(QStringLiteral("innerLineColour"));
    tg->addWidget(innerColor_, 5, 3);
    // The label and slider live in one row widget so updateEnabled can hide them together.
    opacityRow_ = new QWidget(textureBox);
    auto* orow = new QHBoxLayout(opacityRow_);
    orow->setContentsMargins(0, 0, 0, 0);
    orow->addWidget(new QLabel(tr("Opacity:"), opacityRow_));
    textureOpacity_ = SliderWithNumber::Opacity(tr("Texture opacity"), QStringLiteral("textureOpacitySlider"),
                                                QStringLiteral("textureOpacityBox"), opacityRow_);
    orow->addWidget(textureOpacity_, 1);
    tg->addWidget(opacityRow_, 6, 0, 1, 4);
    layout->addWidget(textureBox);

    // Pattern.
    auto* patternBox = new QGroupBox(this);
    auto* pg = new QGridLayout(patternBox);
    pattern_ = new QCheckBox(tr("Pattern"), patternBox);
    pattern_->setObjectName(QStringLiteral("patternCheck"));
    // The pattern starts on and the texture and outline off; listsArrived switches a part off when
    // it has no pictures.
    pattern_->setChecked(true);
    pg->addWidget(pattern_, 0, 0, 1, 2);
    patternPicture_ = MakePicture(tr("Pattern picture"), patternBox);
    patternPicture_->setObjectName(QStringLiteral("patternPicture"));
    pg->addWidget(patternPicture_, 1, 0, 4, 1);
    patternGallery_ = new QPushButton(tr("Gallery..."), patternBox);
    patternGallery_->setObjectName(QStringLiteral("patternGalleryButton"));
    patternGallery_->setToolTip(tr("Choose a pattern from the template gallery"));
    patternFile_ = new QToolButton(patternBox);
    patternFile_->setObjectName(QStringLiteral("patternFileButton"));
    patternFile_->setText(QStringLiteral("…"));
    patternFile_->setAccessibleName(tr("Open a pattern file"));
    patternFile_->setToolTip(tr("Open a pattern file"));
    auto* pbuttons = new QHBoxLayout;
    pbuttons->addWidget(patternGallery_);
    pbuttons->addWidget(patternFile_);
    pbuttons->addStretch(1);
    pg->addLayout(pbuttons, 1, 1, 1, 3);
    patternLink_ = MakeLink(tr("Click to add a frame picture..."), patternBox);
    patternLink_->setObjectName(QStringLiteral("patternLink"));
    pg->addWidget(patternLink_, 2, 1, 1, 3);
    pg->addWidget(new QLabel(tr("Offset X:"), patternBox), 3, 1);
    offsetX_ = MakeNumberBox(editor::kPatternOffsetRange, 0, tr("Offset X:"), patternBox);
    offsetX_->setObjectName(QStringLiteral("patternOffsetXBox"));
    pg->addWidget(offsetX_, 3, 2);
    pg->addWidget(new QLabel(tr("Offset Y:"), patternBox), 4, 1);
    offsetY_ = MakeNumberBox(editor::kPatternOffsetRange, 0, tr("Offset Y:"), patternBox);
    offsetY_->setObjectName(QStringLiteral("patternOffsetYBox"));
    pg->addWidget(offsetY_, 4, 2);
    pg->addWidget(new QLabel(tr("Background fill color:"), patternBox), 5, 0, 1, 2);
    fillColor_ = new ColorSwatch(tr("Background fill color:"), RGBColor(0, 0, 0), patternBox);
    fillColor_->setObjectName(QStringLiteral("patternFillColour"));
    pg->addWidget(fillColor_, 5, 2);
    // The pattern's opacity is kept with the layer but not offered.
    patternOpacity_ = MakeNumberBox(editor::kPatternOpacityPercentRange, 100, tr("Opacity:"), patternBox);
    patternOpacity_->setObjectName(QStringLiteral("patternOpacityBox"));
    // Though hidden, the box is still wired to edits and is read and written with the layer, so a
    // layer's Frame_Opacity survives a load and apply.
    patternOpacity_->setVisible(false);
    high_ = new QRadioButton(tr("High Quality"), patternBox);
    high_->setObjectName(QStringLiteral("patternHighQualityRadio"));
    low_ = new QRadioButton(tr("Low Quality"), patternBox);
    low_->setObjectName(QStringLiteral("patternLowQualityRadio"));
    // high_ and low_ share the group box as parent, so Qt's auto-exclusive radio buttons make them
    // one group; Low is the starting choice. Both states are stored, as Frame_High and Frame_Low.
    low_->setChecked(true);
    pg->addWidget(high_, 6, 0, 1, 2);
    pg->addWidget(low_, 6, 2, 1, 2);
    layout->addWidget(patternBox);

    // Outer line.
    auto* outlineBox = new QGroupBox(this);
    auto* og = new QGridLayout(outlineBox);
    outline_ = new QCheckBox(tr("Outer Line"), outlineBox);
    outline_->setObjectName(QStringLiteral("outlineCheck"));
    og->addWidget(outline_, 0, 0, 1, 2);
    og->addWidget(new QLabel(tr("Line Width:"), outlineBox), 1, 0);
    outlineWidth_ = MakeNumberBox(editor::kFrameLineWidthRange, 3, tr("Line Width:"), outlineBox);
    outlineWidth_->setObjectName(QStringLiteral("outlineWidthBox"));
    og->addWidget(outlineWidth_, 1, 1);
    og->addWidget(new QLabel(tr("Distance:"), outlineBox), 2, 0);
    distance_ = MakeNumberBox(editor::kOutlineDistanceRange, 0, tr("Distance:"), outlineBox);
    distance_->setObjectName(QStringLiteral("outlineDistanceBox"));
    og->addWidget(distance_, 2, 1);
    og->addWidget(new QLabel(tr("Background"), outlineBox), 1, 2);
    background_ = new ColorSwatch(tr("Background"), RGBColor(0, 0, 0), outlineBox);
    background_->setObjectName(QStringLiteral("outlineBackgroundColour"));
    og->addWidget(background_, 1, 3);
    auto* colors = new QHBoxLayout;
    // The outer line's three gradient colours, outermost first.
    color1_ = new ColorSwatch(tr("Outer colour"), RGBColor(255, 128, 64), outlineBox);
    color1_->setObjectName(QStringLiteral("outlineColour1"));
    color2_ = new ColorSwatch(tr("Middle colour"), RGBColor(255, 255, 0), outlineBox);
    color2_->setObjectName(QStringLiteral("outlineColour2"));
    color3_ = new ColorSwatch(tr("Inner colour"), RGBColor(128, 0, 64), outlineBox);
    color3_->setObjectName(QStringLiteral("outlineColour3"));
    colors->addWidget(color1_);
    colors->addWidget(color2_);
    colors->addWidget(color3_);
    colors->addStretch(1);
    og->addLayout(colors, 2, 2, 1, 2);
    layout->addWidget(outlineBox);

    // The size relative to each photo: one look on small and large, portrait and landscape photos.
    auto* relativeRow = new QHBoxLayout;
    relative_ = new QCheckBox(tr("Anchored to the photo:"), this);
    relative_->setObjectName(QStringLiteral("frameRelativeCheck"));
    relative_->setToolTip(tr("Every border and line width becomes this share of each photo's shorter side"));
    relativeSize_ = new QDoubleSpinBox(this);
    relativeSize_->setObjectName(QStringLiteral("frameRelativeSizeBox"));
    relativeSize_->setAccessibleName(tr("Frame size in percent of the shorter side"));
    // The lower bound is 0.1 percent; the upper bound comes from layers::kMaxAnchoredSize.
    relativeSize_->setRange(0.1, layers::kMaxAnchoredSize);
    relativeSize_->setDecimals(1);
    relativeSize_->setSingleStep(0.5);
    relativeSize_->setValue(2.0);
    relativeSize_->setSuffix(tr(" % of the shorter side"));
    // Stays disabled until relative_ is ticked; updateEnabled keeps it in step from then on.
    relativeSize_->setEnabled(false);
    relativeRow->addWidget(relative_);
    relativeRow->addWidget(relativeSize_);
    relativeRow->addStretch(1);
    layout->addLayout(relativeRow);

    add_ = new QPushButton(tr("Add Frame"), this);
    add_->setObjectName(QStringLiteral("frameAddButton"));
    add_->setToolTip(tr("Add the frame as a layer (a design has one frame)"));
    // The Add button is attached with PinBelowPage rather than placed in the scrolling layout.
    PinBelowPage(this, add_);
    // Keeps the group boxes at the top when the page is taller than they need.
    layout->addStretch(1);

    // Wiring: every change goes to the editor as one edit.
    auto edit = [this] { changed(); };
    // A check box first updates the enabled state, so dependent controls follow the new choice
    // before the edit is announced.
    for (QCheckBox* c : {texture_, innerLine_, pattern_, outline_, relative_})
        connect(c, &QCheckBox::toggled, this, [this] {
            updateEnabled();
            changed();
        });
    connect(shape_, &QComboBox::currentIndexChanged, this, edit);
    for (QSpinBox* s : {size_, innerWidth_, offsetX_, offsetY_, patternOpacity_, outlineWidth_, distance_})
        connect(s, &QSpinBox::valueChanged, this, edit);
    for (ColorSwatch* s : {innerColor_, fillColor_, background_, color1_, color2_, color3_})
        connect(s, &ColorSwatch::colorChosen, this, edit);
    // Only high_ is connected: switching one exclusive radio button also toggles the other, so one
    // connection gives a single edit per switch.
    connect(high_, &QRadioButton::toggled, this, edit);
    connect(relativeSize_, &QDoubleSpinBox::valueChanged, this, edit);
    connect(textureOpacity_, &SliderWithNumber::valueChanged, this, &FramePanel::changed);
    // Clicking the preview picture opens the gallery, while the link opens the file dialog.
    connect(texturePicture_, &QToolButton::clicked, this, &FramePanel::openTextureGallery);
    connect(textureGallery_, &QPushButton::clicked, this, &FramePanel::openTextureGallery);
    connect(textureFile_, &QToolButton::clicked, this, &FramePanel::openTextureFile);
    connect(textureLink_, &QLabel::linkActivated, this, &FramePanel::openTextureFile);
    connect(patternPicture_, &QToolButton::clicked, this, &FramePanel::openPatternGallery);
    connect(patternGallery_, &QPushButton::clicked, this, &FramePanel::openPatternGallery);
    connect(patternFile_, &QToolButton::clicked, this, &FramePanel::openPatternFile);
    connect(patternLink_, &QLabel::linkActivated, this, &FramePanel::openPatternFile);
    // A click on Add is forwarded as LayerPanel's addRequested signal.
    connect(add_, &QPushButton::clicked, this, &LayerPanel::addRequested);
}

// The file button and link of each part are not in these lists, so a file can still be opened
// while its part is off.
void FramePanel::updateEnabled() {
    const bool t = texture_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(shape_), static_cast<QWidget*>(size_), static_cast<QWidget*>(innerLine_),
                       static_cast<QWidget*>(textureGallery_), static_cast<QWidget*>(innerColor_),
                       static_cast<QWidget*>(texturePicture_)})
        w->setEnabled(t);
    // The relative-size rule at the end sets this again.
    innerWidth_->setEnabled(t && innerLine_->isChecked());
    // The opacity row is hidden rather than disabled while the texture is off.
    opacityRow_->setVisible(t);
    const bool p = pattern_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(offsetX_), static_cast<QWidget*>(offsetY_),
                       static_cast<QWidget*>(fillColor_), static_cast<QWidget*>(patternOpacity_),
                       static_cast<QWidget*>(high_), static_cast<QWidget*>(low_),
                       static_cast<QWidget*>(patternPicture_), static_cast<QWidget*>(patternGallery_)})
        w->setEnabled(p);
    const bool o = outline_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(outlineWidth_), static_cast<QWidget*>(distance_),
                       static_cast<QWidget*>(color1_), static_cast<QWidget*>(color2_),
                       static_cast<QWidget*>(color3_)})
        w->setEnabled(o);
    // A relative size replaces the pixel widths.
    const bool relative = relative_->isChecked();
    relativeSize_->setEnabled(relative);
    // With the texture and relative both on, size_ is disabled and relativeSize_ enabled; the
    // percentage then stands in for every pixel width.
    size_->setEnabled(t && !relative);
    innerWidth_->setEnabled(t && innerLine_->isChecked() && !relative);
    outlineWidth_->setEnabled(o && !relative);
}

void FramePanel::showEvent(QShowEvent* event) {
    LayerPanel::showEvent(event);
    // The lists are built lazily on first show; if buildLists was already called directly, nothing
    // more happens here.
    if (!listsStarted_) buildLists();
}

void FramePanel::buildLists() {
    // listsStarted_ limits each panel to one scan, however often it is shown.
    if (listsStarted_) return;
    listsStarted_ = true;
    // The folders are listed on the GUI thread; only decoding moves to the worker.
    const std::vector<fs::path> textureFiles = thumbnails::GalleryFiles(folders_.textures);
    const std::vector<fs::path> patternFiles = thumbnails::GalleryFiles(folders_.patterns);
    // One progress step per file across both lists; for example, 12 textures and 8 patterns give
    // 20, and the worker adds one for each file it checks.
    const int total = int(textureFiles.size() + patternFiles.size());
    // The progress window is parented to the top-level window when the panel is embedded,
    // otherwise to the panel itself.
    progress_ = new ProgressWindow(window() != this ? window() : this);
    const std::shared_ptr<CancelToken> token = progress_->start(tr("Loading textures and patterns"), total);
    // The token is kept so the destructor can request cancellation.
    listsToken_ = token;
    // Both file lists are captured by value, so the worker holds its own copies; it touches this
    // only through queued calls.
    worker_ = QtConcurrent::run([this, token, textureFiles, patternFiles] {
        QStringList textures, patterns;
        int done = 0;
        // A file is usable when it decodes to a non-empty bitmap and, for patterns, has alpha. Any
        // exception counts as unusable, so one bad file does not stop the scan.
        auto usable = [](const fs::path& file, bool needs_alpha) {
            try {
                const codecs::DecodedImage picture = codecs::Decode(file);
                return !picture.bitmap.empty() && (!needs_alpha || picture.has_alpha());
            } catch (const std::exception&) {
                return false;
            }
        };
        // Textures are checked before patterns, and a list is recognised as the pattern list by
        // its address.
        for (const auto* list : {&textureFiles, &patternFiles}) {
            const bool isPattern = list == &patternFiles;
            for (const fs::path& file : *list) {
                // After cancellation, each loop stops at its next file and the partial lists are
                // still posted.
                if (token->requested()) break;
                if (usable(file, isPattern)) (isPattern ? patterns : textures) << ToQString(file);
                ++done;
                // Progress goes to the GUI thread as a queued call with the count copied in; the
                // QPointer check skips it once the progress window has been deleted.
                QMetaObject::invokeMethod(
                    this, [this, done] { if (progress_) progress_->setDone(done); }, Qt::QueuedConnection);
            }
        }
        // The lists are copied into the call, so listsArrived runs on the GUI thread with its own
        // data.
        QMetaObject::invokeMethod(this, [this, textures, patterns] { listsArrived(textures, patterns); },
                                  Qt::QueuedConnection);
    });
}

void FramePanel::listsArrived(const QStringList& textures, const QStringList& patterns) {
    if (progress_) {
        // deleteLater clears the QPointer once the window is gone, which silences any late
        // progress posts.
        progress_->finish();
        progress_->deleteLater();
    }
    textures_ = textures;
    patterns_ = patterns;
    listsReady_ = true;
    {
        // The blockers keep these setChecked calls from sending toggled and therefore edits;
        // updateEnabled is called by hand below instead.
        const QSignalBlocker bt(texture_), bp(pattern_), bo(outline_);
        // Without pictures a part cannot be switched on; the outer line is offered instead.
        if (patterns_.isEmpty()) {
            pattern_->setChecked(false);
            pattern_->setEnabled(false);
            outline_->setChecked(true);
        }
        if (textures_.isEmpty()) {
            texture_->setChecked(false);
            texture_->setEnabled(false);
            outline_->setChecked(true);
        }
    }
    // A picture is taken only when none is chosen yet, so a loaded or chosen picture is kept. If
    // the first listed file has vanished since the scan, takeTexture reports it.
    if (texturePath_.empty() && !textures_.isEmpty()) takeTexture(textures_.first());
    if (patternPath_.empty() && !patterns_.isEmpty()) takePattern(patterns_.first());
    updateEnabled();
    emit listsBuilt();
    // The pending frame shows the first pictures; a frame layer shown in the panel is left as it is.
    if (!layerLoaded_) emit edited();
}

// The message goes both to the problemReported signal and to a message window with only an OK
// button.
void FramePanel::report(const QString& message) {
    emit problemReported(message);
    OpenMessage(window(), message, MessageButtons::kOkOnly);
}

// The failed flags make a missing file reported only once. The error_code overload of
// is_regular_file does not throw, and an error counts as missing.
void FramePanel::checkChoices() {
    std::error_code ec;
    if (texture_->isChecked() && !texturePath_.empty() && !textureFailed_ && !fs::is_regular_file(texturePath_, ec)) {
        textureFailed_ = true;
        report(tr("The texture picture does not exist."));
    }
    // A pattern whose bitmaps are already held (patternMap_ not empty) is not reported even if its
    // file has gone.
    if (pattern_->isChecked() && !patternPath_.empty() && !patternFailed_ && patternMap_.empty() &&
        !fs::is_regular_file(patternPath_, ec)) {
        patternFailed_ = true;
        report(tr("The frame picture does not exist."));
    }
}

// Every control edit passes through here, so a missing picture is found at the next change.
void FramePanel::changed() {
    checkChoices();
    emit edited();
}

// Clearing textureFailed_ lets fillRecord include the texture again. A null picture clears the
// icon but the path is still taken.
void FramePanel::setTextureChoice(const fs::path& path, const QImage& picture) {
    texturePath_ = path;
    textureFailed_ = false;
    texturePicture_->setIcon(Stretched(picture));
    texturePicture_->setAccessibleDescription(ToQString(path.filename()));
}

// A failure leaves the current choice and announces nothing; success announces one edit.
bool FramePanel::chooseTexture(const QString& path) {
    if (!takeTexture(path)) return false;
    changed();
    return true;
}

bool FramePanel::choosePattern(const QString& path) {
    if (!takePattern(path)) return false;
    changed();
    return true;
}

bool FramePanel::takeTexture(const QString& path) {
    const fs::path file = ToPath(path);
    std::error_code ec;
    // Existence is checked first so a missing file gets its own message, separate from one that
    // cannot be read.
    if (!fs::is_regular_file(file, ec)) {
        report(tr("The texture picture does not exist."));
        return false;
    }
    QImage picture;
    try {
        // The picture is flattened onto white for the preview, as the pattern preview is. A
        // decoding exception is swallowed and caught by the null check below.
        picture = ToQImage(layers::FlattenedOnto(codecs::Decode(file), Bgr{255, 255, 255}));
    } catch (const std::exception&) {
    }
    if (picture.isNull()) {
        report(tr("The chosen texture cannot be read."));
        return false;
    }
    setTextureChoice(file, picture);
    return true;
}

// With a null picture, only the path changes and the previous bitmaps and icon stay.
// patternChanged_ tells applyTo to copy the bitmaps into the layer.
void FramePanel::setPatternChoice(const fs::path& path, const codecs::DecodedImage* picture) {
    patternPath_ = path;
    patternFailed_ = false;
    patternChanged_ = true;
    if (picture) {
        patternMap_ = Bitmap::CreateCopy(picture->bitmap);
        // The alpha is kept as a bitmap of its own, the form PatternShown reads back through its
        // green channel.
        patternMask_ = layers::AlphaAsGrey(*picture);
        patternPicture_->setIcon(Stretched(ToQImage(layers::FlattenedOnto(*picture, Bgr{255, 255, 255}))));
    }
    patternPicture_->setAccessibleDescription(ToQString(path.filename()));
}

bool FramePanel::takePattern(const QString& path) {
    const fs::path file = ToPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        report(tr("The frame picture does not exist."));
        return false;
    }
    codecs::DecodedImage picture;
    try {
        picture = codecs::Decode(file);
    } catch (const std::exception&) {
    }
    // A pattern must have transparency, or it would hide the whole photo.
    if (picture.bitmap.empty() || !picture.has_alpha()) {
        report(tr("The chosen frame picture cannot be read."));
        return false;
    }
    setPatternChoice(file, &picture);
    return true;
}

void FramePanel::openTextureGallery() {
    GalleryFolders folders;
    // The program folders are copied and the user folder is then removed from them.
    folders.programFolders.assign(folders_.textures.begin(), folders_.textures.end());
    // The user's folder is listed by the gallery itself.
    std::erase(folders.programFolders, folders_.userTextures);
    folders.userFolder = folders_.userTextures;
    // Without a gallery hook in the context, nothing happens.
    if (!context_.openGallery) return;
    // The gallery's file list replaces textures_ before the choice is taken, so makeLayer's index
    // refers to that list.
    context_.openGallery(folders, window(), [this](const QString& choice, const QStringList& files) {
        textures_ = files;
        chooseTexture(choice);
    });
}

void FramePanel::openPatternGallery() {
    GalleryFolders folders;
    folders.programFolders.assign(folders_.patterns.begin(), folders_.patterns.end());
    std::erase(folders.programFolders, folders_.userPatterns);
    folders.userFolder = folders_.userPatterns;
    // Passed to the gallery with the pattern folders.
    folders.patternsOnly = true;
    if (!context_.openGallery) return;
    context_.openGallery(folders, window(), [this](const QString& choice, const QStringList& files) {
        patterns_ = files;
        choosePattern(choice);
    });
}

// The translated label gets kPictureFilter appended as its file filter.
void FramePanel::openTextureFile() {
    OpenPictureFile(this, tr("Pictures %1").arg(QLatin1String(kPictureFilter)),
                    [this](const QString& path) { chooseTexture(path); });
}

void FramePanel::openPatternFile() {
    OpenPictureFile(this, tr("Pictures with transparency %1").arg(QLatin1String(kPictureFilter)),
                    [this](const QString& path) {
                        // A file picked outside the lists is appended once, so makeLayer's
                        // Frame_index can find it; a path already listed is not added again.
                        if (choosePattern(path) && !patterns_.contains(path)) patterns_ << path;
                    });
}

void FramePanel::fillRecord(layers::TMyFrame_LAYER& rec) const {
    // A part whose picture is missing or unreadable is left out until another is chosen.
    rec.Texture = texture_->isChecked() && !textureFailed_;
    rec.Frame = pattern_->isChecked() && !patternFailed_;
    rec.Outline = outline_->isChecked();
    rec.OutlineColor = background_->color();
    // Stored as the combo index: 0 Rectangle, 1 Ellipse, 2 Diamond.
    rec.Texture_line_Type = shape_->currentIndex();
    rec.Texture_line_Size = size_->value();
    rec.Texture_line = innerLine_->isChecked();
    rec.Texture_Line_Width = innerWidth_->value();
    rec.Texture_line_color = innerColor_->color();
    rec.Texture_Opacity = textureOpacity_->value();
    rec.X = offsetX_->value();
    rec.Y = offsetY_->value();
    rec.Frame_Color = fillColor_->color();
    rec.Frame_Opacity = patternOpacity_->value();
    // Both radio states are stored, though one always excludes the other.
    rec.Frame_High = high_->isChecked();
    rec.Frame_Low = low_->isChecked();
    rec.Outline_width = outlineWidth_->value();
    rec.Outline_Frame_width = distance_->value();
    rec.Outline_Color1 = color1_->color();
    rec.Outline_Color2 = color2_->color();
    rec.Outline_Color3 = color3_->color();
}

void FramePanel::loadLayer(const layers::Layer& layer) {
    // Layers of other kinds are ignored; the static_cast below relies on this ID check.
    if (layer.ID != layers::kFrameLayer) return;
    const auto& frame = static_cast<const layers::FrameLayer&>(layer);
    const layers::TMyFrame_LAYER& rec = frame.Frame_layer;
    // With this set, a later listsArrived announces no edit over the loaded layer.
    layerLoaded_ = true;
    // These blockers keep each set call below from sending an edit. The colour swatches and the
    // opacity slider are not in the list.
    const QList<QObject*> controls{texture_, pattern_, outline_, shape_, size_, innerLine_, innerWidth_,
                                   offsetX_, offsetY_, patternOpacity_,
                                   high_, low_, outlineWidth_, distance_, relative_, relativeSize_};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // The blockers release their objects when the vector is destroyed at the end of the function.
    for (QObject* c : controls) blockers.push_back(std::make_unique<QSignalBlocker>(c));
    texture_->setChecked(rec.Texture);
    pattern_->setChecked(rec.Frame);
    outline_->setChecked(rec.Outline);
    background_->setColor(rec.OutlineColor);
    // A stored value outside 0..2 is clamped, so 5 shows Diamond and -1 shows Rectangle.
    shape_->setCurrentIndex(std::clamp(rec.Texture_line_Type, 0, 2));
    size_->setValue(rec.Texture_line_Size);
    innerLine_->setChecked(rec.Texture_line);
    innerWidth_->setValue(rec.Texture_Line_Width);
    innerColor_->setColor(rec.Texture_line_color);
    textureOpacity_->setValue(rec.Texture_Opacity);
    offsetX_->setValue(rec.X);
    offsetY_->setValue(rec.Y);
    fillColor_->setColor(rec.Frame_Color);
    patternOpacity_->setValue(rec.Frame_Opacity);
    high_->setChecked(rec.Frame_High);
    low_->setChecked(rec.Frame_Low);
    outlineWidth_->setValue(rec.Outline_width);
    distance_->setValue(rec.Outline_Frame_width);
    color1_->setColor(rec.Outline_Color1);
    color2_->setColor(rec.Outline_Color2);
    color3_->setColor(rec.Outline_Color3);
    // relative_ is ticked exactly when the layer carries a percentage.
    relative_->setChecked(frame.relative_size_percent.has_value());
    if (frame.relative_size_percent) relativeSize_->setValue(*frame.relative_size_percent);
    // The layer's own pictures become the panel's choice; the lists stay as they are.
    if (frame.Texture_Path != texturePath_) {
        QImage picture;
        try {
            picture = ToQImage(layers::FlattenedOnto(codecs::Decode(frame.Texture_Path), Bgr{255, 255, 255}));
        } catch (const std::exception&) {
        }
        setTextureChoice(frame.Texture_Path, picture);
    }
    // The pattern comes from the layer's bitmaps, not its file; with patternChanged_ false,
    // applyTo leaves the layer's bitmaps alone until another pattern is chosen.
    patternPath_ = frame.Frame_Path;
    patternFailed_ = false;
    patternChanged_ = false;
    patternMap_ = Bitmap::CreateCopy(frame.frame_map);
    patternMask_ = Bitmap::CreateCopy(frame.frame_mask);
    // PatternShown rebuilds the preview from the held bitmaps.
    patternPicture_->setIcon(Stretched(PatternShown(patternMap_, patternMask_)));
    patternPicture_->setAccessibleDescription(ToQString(patternPath_.filename()));
    // Needed by hand because the toggled signals were blocked above.
    updateEnabled();
}

void FramePanel::applyTo(layers::Layer& layer) const {
    if (layer.ID != layers::kFrameLayer) return;
    auto& frame = static_cast<layers::FrameLayer&>(layer);
    // The record is filled first; paths and the relative size follow.
    fillRecord(frame.Frame_layer);
    frame.relative_size_percent = relativeSize();
    frame.Texture_Path = texturePath_;
    frame.Frame_Path = patternPath_;
    // The bitmaps are copied only after a new pattern was chosen, and frame_index_old is then set
    // to frame_index_new.
    if (patternChanged_) {
        frame.frame_map = Bitmap::CreateCopy(patternMap_);
        frame.frame_mask = Bitmap::CreateCopy(patternMask_);
        frame.Frame_layer.frame_index_old = frame.Frame_layer.frame_index_new;
    }
}

std::unique_ptr<layers::Layer> FramePanel::makeLayer() const {
    // The layer is built from the held pattern bitmaps, with the two zeros as they stand.
    auto layer = std::make_unique<layers::FrameLayer>(patternMap_, patternMask_, 0, 0);
    layer->Texture_Path = texturePath_;
    layer->Frame_Path = patternPath_;
    // indexOf gives -1 for a path not in the list, which max turns into 0; for example, a texture
    // picked outside the list gets index 0.
    layer->Frame_layer.Texture_index = std::max<int>(0, int(textures_.indexOf(ToQString(texturePath_))));
    layer->Frame_layer.Frame_index = std::max<int>(0, int(patterns_.indexOf(ToQString(patternPath_))));
    fillRecord(layer->Frame_layer);
    layer->relative_size_percent = relativeSize();
    return layer;
}

// nullopt when relative_ is off, otherwise the percentage, such as the starting 2.0.
std::optional<double> FramePanel::relativeSize() const {
    if (!relative_->isChecked()) return std::nullopt;
    return relativeSize_->value();
}

// A fresh layer is built on every call from the panel's current state.
std::unique_ptr<layers::Layer> FramePanel::pendingLayer() const { return makeLayer(); }

QSize FramePanel::sizeHint() const {
    // The width gets the scrollbar's extent added, so the content fits when a vertical bar
    // appears; before the content exists, the base hint is used.
    return content_ ? content_->sizeHint() + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0)
                    : LayerPanel::sizeHint();
}

}  // namespace lumetra::app
