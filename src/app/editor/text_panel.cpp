/*
 * Builds the editing panel for a text layer and keeps the layer's state in three members:
 * settings_ (the text record), lines_ (the text split into lines) and font_name_. Each control
 * writes its edit straight into that state and then reports it. changed() is the common reporting
 * path, and it also notes when the text must be measured again. showSettings copies the state into
 * the controls while every control's signals are blocked, so loading a layer never counts as an
 * edit. loadLayer reads a TextLayer into the state, and applyTo and makeLayer write the state back
 * out. showMeasurements, position and setPosition link the panel to the measured picture and to
 * dragging on it.
 */
#include "app/editor/text_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/controls/slider_with_number.h"
#include "app/editor/anchor_controls.h"
#include "core/editor/anchored_drag.h"
#include "app/controls/color_swatch.h"
#include "app/controls/number_field.h"
#include "app/controls/scrolling_page.h"
#include "app/common/qt_interop.h"
#include "app/common/message_window.h"
#include "core/editor/panel_numbers.h"
#include "core/editor/text_panel_fields.h"
#include "core/layers/placeholders.h"
#include "core/text/font_choice.h"
#include "core/text/font_library.h"

namespace lumetra::app {

namespace {

using editor::PositionPreset;
using layers::TextAlignment;

// Passes an explicit length, so the view does not need a terminating null and may contain embedded
// nulls.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Used only when the constructor is given no families. The constructor or Families() may throw,
// and any std::exception from either is caught below.
std::vector<std::string> InstalledFamilies() {
    try {
        text::FontLibrary fonts;
        return fonts.Families();
    } catch (const std::exception&) {
        return {};  // no usable font: the list stays empty and the default face is shown by name
    }
}

// The alignment buttons' pictures: four lines lined up left, centred or right.
QIcon AlignmentIcon(TextAlignment a, const QColor& color) {
    // The pixmap is drawn at twice the 16×16 size with a device pixel ratio of 2. All drawing
    // coordinates below are therefore in the logical 16×16 space.
    QPixmap pm(QSize(16, 16) * 2);
    pm.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it is cleared first and only the four lines end up
    // visible.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(color, 1.5));
    // Long and short lines alternate, so the ragged edge shows which side they are aligned to.
    const int widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        // Worked example for a 9-pixel line: centred gives (16 − 9) / 2 = 3 (integer division), so
        // it runs from 3 to 12; right-aligned gives 15 − 9 = 6, so it runs from 6 to 15;
        // left-aligned always starts at 1.
        const int x = a == TextAlignment::kLeft ? 1 : a == TextAlignment::kCenter ? (16 - w) / 2 : 15 - w;
        // The rows sit at y = 2.5, 6, 9.5 and 13, which are 3.5 apart.
        p.drawLine(QPointF(x, 2.5 + i * 3.5), QPointF(x + w, 2.5 + i * 3.5));
    }
    return QIcon(pm);
}

// A checkable button that shows a short glyph. The caption goes to the tooltip and the accessible
// name because the glyph alone says little. StrongFocus keeps the button reachable with the Tab
// key.
QToolButton* ToggleButton(const QString& caption, const QString& glyph, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setCheckable(true);
    b->setText(glyph);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoRaise(false);
    b->setMinimumSize(28, 26);
    return b;
}

// A caption and its field side by side in a grid, the caption naming the field for the keyboard.
void AddField(QGridLayout* grid, const QString& caption, QWidget* field, int row, int col) {
    // The label gets the field's parent. Its buddy link lets the label's shortcut move focus to
    // the field. Each call fills two grid columns, col and col + 1, which is why callers step
    // columns by two (0, 2, 4).
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, col, Qt::AlignRight);
    grid->addWidget(field, row, col + 1);
}

// The range comes from the editor's shared field ranges. The accessible name is what a screen
// reader announces for the bare field.
NumberField* Field(const QString& name, const editor::FieldRange& range, QWidget* parent) {
    auto* f = new NumberField(parent);
    f->setRange(range);
    f->setAccessibleName(name);
    return f;
}

}  // namespace

TextPanel::TextPanel(std::vector<std::string> families, int sampleTextSize, QWidget* parent)
    : LayerPanel(parent), families_(std::move(families)), sample_text_size_(sampleTextSize) {
    // An empty list passed in means the panel asks the font library itself. That list may in turn
    // be empty when no font can be read.
    if (families_.empty()) families_ = InstalledFamilies();
    // The default face's name and its index in families_ seed both font_name_ and FontIndex, so
    // the two agree from the start.
    const text::FontChoice font = text::DefaultFont(families_);
    font_name_ = font.name;
    // Defaults for a new text: fully opaque (255), no rotation, a single copy centred at 0.5/0.5,
    // auto-size on, width 28 with height 56, row spacing 30, black text and shadow, white
    // background, left aligned.
    layers::TMyTEXT_LAYER& s = settings_;
    s.opacity = 255;
    s.rotate = 0;
    s.isTile = false;
    s.tile_space = 1;
    s.X = 0.5;
    s.Y = 0.5;
    s.autosize = true;
    s.FontIndex = font.index;
    s.FontWidth = 28;
    s.FontHeight = 56;
    s.line_number = 30;
    s.FontColor = RGBColor(0, 0, 0);
    s.ShadowColor = RGBColor(0, 0, 0);
    s.ShadowDic = 2;
    s.ShadowSoft = 2;
    s.BackColor = kWhiteColor;
    layers::SetAlignment(s, TextAlignment::kLeft);
    setObjectName(QStringLiteral("textPanel"));
    // The controls must exist before showSettings fills them from these defaults.
    buildControls();
    showSettings();
}

// The call order matters. buildFontGroup creates anchor_controls_, and buildPlacementGroup later
// adds it to the layout and connects to it, so swapping those two calls would use a null pointer.
void TextPanel::buildControls() {
    auto* root = new QVBoxLayout(ScrollingPage(this));
    root->setContentsMargins(0, 0, 4, 0);
    buildTextGroup(root);
    buildFontGroup(root);
    buildEffectsGroup(root);
    buildPlacementGroup(root);
    buildLookGroup(root);
    buildBottomRow(root);
}

void TextPanel::buildTextGroup(QVBoxLayout* root) {
    // The text and what can be put into it.
    auto* text_box = new QGroupBox(tr("Text"), this);
    auto* text_layout = new QVBoxLayout(text_box);
    text_edit_ = new QTextEdit(text_box);
    text_edit_->setObjectName(QStringLiteral("textEdit"));
    text_edit_->setAccessibleName(tr("Text"));
    // Pasted formatting is dropped, so only characters reach the text. Tab moves focus instead of
    // inserting a tab character.
    text_edit_->setAcceptRichText(false);
    text_edit_->setTabChangesFocus(true);
    text_edit_->setMinimumHeight(80);
    text_edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    text_layout->addWidget(text_edit_);
    auto* menus = new QHBoxLayout;
    // Makes a popup button whose items each insert a fixed string at the cursor. The symbol menu
    // inserts characters; the file-info and EXIF menus insert the layer placeholder strings.
    auto menu_button = [&](const QString& caption, const char* name,
                           std::initializer_list<std::pair<QString, std::string_view>> items) {
        auto* b = new QToolButton(text_box);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setFocusPolicy(Qt::StrongFocus);
        auto* menu = new QMenu(b);
        for (const auto& [item, inserted] : items) {
            const QString text = Q(inserted);
            // Each action captures its own converted QString. The string_view from the initializer
            // list would not outlive this call.
            menu->addAction(item, this, [this, text] { insertText(text); });
        }
        b->setMenu(menu);
        menus->addWidget(b);
        return b;
    };
    symbol_menu_button_ = menu_button(tr("Symbol"), "symbolMenuButton",
                                      {{tr("Copyright sign ©"), "\u00A9"}, {tr("Registered sign ®"), "\u00AE"}, {tr("Trade mark sign ™"), "\u2122"}});
    file_info_menu_button_ = menu_button(tr("File Info"), "fileInfoMenuButton",
                                         {{tr("File Name"), layers::kPlaceholderName},
                                          {tr("File Size"), layers::kPlaceholderSize},
                                          {tr("Date and time now"), layers::kPlaceholderSystemTime},
                                          {tr("Date and time modified"), layers::kPlaceholderPhotoTime},
                                          {tr("Date and time taken"), layers::kPlaceholderOriginalTime}});
    exif_menu_button_ = menu_button(tr("EXIF"), "exifMenuButton",
                                    {{tr("Camera maker"), layers::kPlaceholderMaker},
                                     {tr("Camera model"), layers::kPlaceholderModel},
                                     {tr("Copyright"), layers::kPlaceholderCopyright},
                                     {tr("Software"), layers::kPlaceholderSoftware},
                                     {tr("Artist"), layers::kPlaceholderArtist}});
    exif_menu_button_->setEnabled(false);  // until a photo with EXIF data is shown
    menus->addStretch(1);
    text_layout->addLayout(menus);
    root->addWidget(text_box);

    connect(text_edit_, &QTextEdit::textChanged, this, [this] {
        // The box also reports changes of its look (the sample's font and colours); only new text counts.
        // The raw text keeps what plain text would change (no-break spaces); its paragraphs are the lines.
        QString text = text_edit_->document()->toRawText();
        // Qt's paragraph and line separators both become '\n' first, so each one starts a new line
        // when the text is split.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        std::vector<std::string> lines;
        // An empty box gives no lines rather than one empty line, and that is what makes
        // pendingLayer return null. Worked examples: "A\nB" gives {"A","B"}, and "A\n" gives
        // {"A",""}.
        if (!text.isEmpty())
            for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
        // This comparison drops the signals caused by updateSample's font and palette changes,
        // because those leave the lines unchanged.
        if (lines == lines_) return;
        lines_ = std::move(lines);
        // New text changes the measured size, so the change is reported with a refresh.
        changed(true);
    });
}

void TextPanel::buildFontGroup(QVBoxLayout* root) {
    // Font, size and style.
    auto* font_box = new QGroupBox(tr("Font"), this);
    auto* font_form = new QGridLayout(font_box);
    font_form->setColumnStretch(1, 1);
    font_list_ = new QComboBox(font_box);
    font_list_->setObjectName(QStringLiteral("fontList"));
    font_list_->setAccessibleName(tr("Font"));
    // A minimum contents length of 8 characters keeps long family names from widening the panel.
    font_list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font_list_->setMinimumContentsLength(8);
    // Items follow families_ in order. An item's index equals the family index except while
    // showFontChoice has put a missing face at item 0.
    for (const std::string& f : families_) font_list_->addItem(Q(f));
    auto* font_label = new QLabel(tr("Font:"), font_box);
    font_label->setBuddy(font_list_);
    size_list_ = new QComboBox(font_box);
    size_list_->setObjectName(QStringLiteral("sizeList"));
    size_list_->setAccessibleName(tr("Size"));
    size_list_->setEditable(true);
    size_list_->lineEdit()->setAccessibleName(tr("Size"));  // the focus lands in its typing field
    // The size list is editable, but NoInsert keeps typed sizes from being added as new items.
    size_list_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : {"2", "4", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "28", "36",
                             "48", "72", "96", "128", "160", "200"})
        size_list_->addItem(QLatin1String(size));
    // 28 matches the constructor's default FontWidth.
    size_list_->setCurrentText(QStringLiteral("28"));
    size_list_->setMinimumContentsLength(4);
    auto* size_label = new QLabel(tr("Size:"), font_box);
    size_label->setBuddy(size_list_);
    font_form->addWidget(font_label, 0, 0);
    // The font list spans columns 1–3 and the size takes columns 4–5. That matches the six columns
    // used by the three AddField pairs in row 1.
    font_form->addWidget(font_list_, 0, 1, 1, 3);
    font_form->addWidget(size_label, 0, 4);
    font_form->addWidget(size_list_, 0, 5);

    char_width_ = Field(tr("Width"), editor::kCharWidthRange, font_box);
    char_width_->setObjectName(QStringLiteral("charWidthField"));
    cell_height_ = Field(tr("Height"), editor::kCellHeightRange, font_box);
    cell_height_->setObjectName(QStringLiteral("cellHeightField"));
    row_spacing_ = Field(tr("Row spacing"), editor::kRowSpacingRange, font_box);
    row_spacing_->setObjectName(QStringLiteral("rowSpacingField"));
    AddField(font_form, tr("Width:"), char_width_, 1, 0);
    AddField(font_form, tr("Height:"), cell_height_, 1, 2);
    AddField(font_form, tr("Row:"), row_spacing_, 1, 4);
    lock_ratio_ = new QCheckBox(tr("Lock ratio"), font_box);
    lock_ratio_->setObjectName(QStringLiteral("lockRatioCheck"));
    // The checkbox is hidden but still wired. showSettings sets it from FontLock and its toggle
    // writes FontLock, so the design's value survives a load and apply unchanged.
    lock_ratio_->hide();  // kept with the design, not offered

    auto* style_row = new QHBoxLayout;
    auto* color_label = new QLabel(tr("Colour:"), font_box);
    font_color_ = new ColorSwatch(font_box);
    font_color_->setObjectName(QStringLiteral("fontColorSwatch"));
    font_color_->setAccessibleName(tr("Text colour"));
    font_color_->setToolTip(tr("Text colour"));
    color_label->setBuddy(font_color_);
    style_row->addWidget(color_label);
    style_row->addWidget(font_color_);
    // The anchor controls are created here because their colour part sits in this row. The
    // controls themselves are placed under the position group in buildPlacementGroup.
    anchor_controls_ = new AnchorControls(tr("Line height"), 5.0, this);
    style_row->addWidget(anchor_controls_->colorControls());
    style_row->addSpacing(8);
    bold_ = ToggleButton(tr("Bold"), QStringLiteral("B"), font_box);
    bold_->setObjectName(QStringLiteral("boldButton"));
    // Each style button's own font shows the effect it applies.
    QFont f = bold_->font();
    f.setBold(true);
    bold_->setFont(f);
    italic_ = ToggleButton(tr("Italic"), QStringLiteral("I"), font_box);
    italic_->setObjectName(QStringLiteral("italicButton"));
    f = italic_->font();
    f.setItalic(true);
    italic_->setFont(f);
    underline_ = ToggleButton(tr("Underline"), QStringLiteral("U"), font_box);
    underline_->setObjectName(QStringLiteral("underlineButton"));
    f = underline_->font();
    f.setUnderline(true);
    underline_->setFont(f);
    flip_ = ToggleButton(tr("Flip text"), QStringLiteral("A\u2193"), font_box);
    flip_->setObjectName(QStringLiteral("flipButton"));
    for (QToolButton* b : {bold_, italic_, underline_, flip_}) style_row->addWidget(b);
    style_row->addSpacing(8);
    const QColor glyph = palette().color(QPalette::ButtonText);
    align_left_ = ToggleButton(tr("Flush left"), QString(), font_box);
    align_left_->setObjectName(QStringLiteral("alignLeftButton"));
    align_left_->setIcon(AlignmentIcon(TextAlignment::kLeft, glyph));
    align_center_ = ToggleButton(tr("Middle alignment"), QString(), font_box);
    align_center_->setObjectName(QStringLiteral("alignCenterButton"));
    align_center_->setIcon(AlignmentIcon(TextAlignment::kCenter, glyph));
    align_right_ = ToggleButton(tr("Flush right"), QString(), font_box);
    align_right_->setObjectName(QStringLiteral("alignRightButton"));
    align_right_->setIcon(AlignmentIcon(TextAlignment::kRight, glyph));
    for (QToolButton* b : {align_left_, align_center_, align_right_}) style_row->addWidget(b);
    style_row->addStretch(1);
    font_form->addLayout(style_row, 2, 0, 1, 6);
    root->addWidget(font_box);

    // activated fires only on a user's choice. The programmatic setCurrentIndex calls in
    // showFontChoice therefore never reach fontChosen.
    connect(font_list_, qOverload<int>(&QComboBox::activated), this, &TextPanel::fontChosen);
    connect(size_list_, &QComboBox::textActivated, this, [this] { sizeListEntered(); });
    // Picking a size from the list and finishing a typed size can both fire for one entry.
    // sizeListEntered returns early when nothing changed, so the change is reported only once.
    connect(size_list_->lineEdit(), &QLineEdit::editingFinished, this, &TextPanel::sizeListEntered);
    // CharWidthEntry returns the text to show, the value to keep and whether the input was
    // refused. A refused entry shows the message, but its returned value is still stored. With
    // FontLock set, the height follows through LockedCellHeight.
    connect(char_width_, &NumberField::committed, this, [this] {
        const editor::FieldEntry e = editor::CharWidthEntry(char_width_->text().toStdString());
        char_width_->setText(Q(e.shown));
        if (e.refused) say(editor::kTextSizeMessage);
        settings_.FontWidth = e.value;
        if (settings_.FontLock) {
            settings_.FontHeight = editor::LockedCellHeight(e.value);
            cell_height_->setText(QString::number(settings_.FontHeight));
        }
        changed(true);
    });
    // This mirrors the width handler: a locked height drives the width through LockedCharWidth,
    // and a refusal shows the same text-size message.
    connect(cell_height_, &NumberField::committed, this, [this] {
        const editor::FieldEntry e = editor::CellHeightEntry(cell_height_->text().toStdString());
        cell_height_->setText(Q(e.shown));
        if (e.refused) say(editor::kTextSizeMessage);
        settings_.FontHeight = e.value;
        if (settings_.FontLock) {
            settings_.FontWidth = editor::LockedCharWidth(e.value);
            char_width_->setText(QString::number(settings_.FontWidth));
        }
        changed(true);
    });
    // The row spacing is stored in line_number and, like the size fields, is reported with a
    // refresh.
    connect(row_spacing_, &NumberField::committed, this, [this] {
        const editor::FieldEntry e = editor::RowSpacingEntry(row_spacing_->text().toStdString());
        row_spacing_->setText(Q(e.shown));
        if (e.refused) say(editor::kRowSpacingMessage);
        settings_.line_number = e.value;
        changed(true);
    });
    // The ratio lock changes nothing that is drawn, so no refresh is requested.
    connect(lock_ratio_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.FontLock = on;
        changed(false);
    });
    // updateSample recolours the text box, because the sample shows the text in this colour.
    connect(font_color_, &ColorSwatch::colorChosen, this, [this](Color c) {
        settings_.FontColor = c;
        updateSample();
        changed(false);
    });
    // Binds a toggle button to one bool member of the record through a pointer to member. refresh
    // tells changed() whether the text must be measured again; of the four buttons, only flip asks
    // for it.
    auto style = [this](QToolButton* b, bool layers::TMyTEXT_LAYER::*flag, bool refresh) {
        connect(b, &QToolButton::toggled, this, [this, flag, refresh](bool on) {
            settings_.*flag = on;
            updateSample();
            changed(refresh);
        });
    };
    style(bold_, &layers::TMyTEXT_LAYER::isBold, false);
    style(italic_, &layers::TMyTEXT_LAYER::isItalic, false);
    style(underline_, &layers::TMyTEXT_LAYER::isUnderline, false);
    style(flip_, &layers::TMyTEXT_LAYER::is90, true);
    // clicked, not toggled, is used here. alignmentClicked unchecks the other buttons itself while
    // their signals are blocked.
    connect(align_left_, &QToolButton::clicked, this,
            [this](bool down) { alignmentClicked(TextAlignment::kLeft, down); });
    connect(align_center_, &QToolButton::clicked, this,
            [this](bool down) { alignmentClicked(TextAlignment::kCenter, down); });
    connect(align_right_, &QToolButton::clicked, this,
            [this](bool down) { alignmentClicked(TextAlignment::kRight, down); });
}

void TextPanel::buildEffectsGroup(QVBoxLayout* root) {
    // Shadow and background.
    auto* effects_box = new QGroupBox(tr("Shadow and background"), this);
    auto* effects = new QGridLayout(effects_box);
    shadow_ = new QCheckBox(tr("Shadow"), effects_box);
    shadow_->setObjectName(QStringLiteral("shadowCheck"));
    shadow_distance_ = Field(tr("Shadow distance"), editor::kTextShadowDistanceRange, effects_box);
    shadow_distance_->setObjectName(QStringLiteral("shadowDistanceField"));
    shadow_softness_ = Field(tr("Shadow softness"), editor::kTextShadowSoftnessRange, effects_box);
    shadow_softness_->setObjectName(QStringLiteral("shadowSoftnessField"));
    shadow_color_ = new ColorSwatch(effects_box);
    shadow_color_->setObjectName(QStringLiteral("shadowColorSwatch"));
    shadow_color_->setAccessibleName(tr("Shadow colour"));
    shadow_color_->setToolTip(tr("Shadow colour"));
    effects->addWidget(shadow_, 0, 0);
    AddField(effects, tr("Distance:"), shadow_distance_, 0, 1);
    AddField(effects, tr("Softness:"), shadow_softness_, 0, 3);
    effects->addWidget(shadow_color_, 0, 5);
    background_ = new QCheckBox(tr("Background"), effects_box);
    background_->setObjectName(QStringLiteral("backgroundCheck"));
    background_color_ = new ColorSwatch(effects_box);
    background_color_->setObjectName(QStringLiteral("backgroundColorSwatch"));
    background_color_->setAccessibleName(tr("Background colour"));
    background_color_->setToolTip(tr("Background colour"));
    effects->addWidget(background_, 1, 0);
    effects->addWidget(background_color_, 1, 5);
    effects->setColumnStretch(6, 1);
    root->addWidget(effects_box);

    // The distance and softness fields can be used only while the shadow is on.
    connect(shadow_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.isShadow = on;
        shadow_distance_->setEnabled(on);
        shadow_softness_->setEnabled(on);
        changed(false);
    });
    // The distance is reported with a refresh, while the softness below is reported without one.
    connect(shadow_distance_, &NumberField::committed, this, [this] {
        const editor::FieldEntry e = editor::ShadowDistanceEntry(shadow_distance_->text().toStdString());
        shadow_distance_->setText(Q(e.shown));
        settings_.ShadowDic = e.value;
        changed(true);
    });
    connect(shadow_softness_, &NumberField::committed, this, [this] {
        const editor::FieldEntry e = editor::ShadowSoftnessEntry(shadow_softness_->text().toStdString());
        shadow_softness_->setText(Q(e.shown));
        settings_.ShadowSoft = e.value;
        changed(false);
    });
    connect(shadow_color_, &ColorSwatch::colorChosen, this, [this](Color c) {
        settings_.ShadowColor = c;
        changed(false);
    });
    connect(background_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.BackOpen = on;
        changed(false);
    });
    // The sample refreshes because ReadableSampleBackground takes the background colour into
    // account.
    connect(background_color_, &ColorSwatch::colorChosen, this, [this](Color c) {
        settings_.BackColor = c;
        updateSample();
        changed(false);
    });
}

void TextPanel::buildPlacementGroup(QVBoxLayout* root) {
    // Placement: one copy at a place, or tiled over the photo.
    auto* place_box = new QGroupBox(tr("Position"), this);
    auto* place = new QHBoxLayout(place_box);
    auto* modes = new QVBoxLayout;
    single_ = new QRadioButton(tr("Single"), place_box);
    single_->setObjectName(QStringLiteral("singleRadio"));
    tile_ = new QRadioButton(tr("Tile"), place_box);
    tile_->setObjectName(QStringLiteral("tileRadio"));
    tile_->setToolTip(tr("Repeat the text over the whole photo"));
    modes->addWidget(single_);
    modes->addWidget(tile_);
    modes->addStretch(1);
    place->addLayout(modes);
    position_buttons_ = new QWidget(place_box);
    auto* grid = new QGridLayout(position_buttons_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Each of the nine presets has a glyph and a fixed cell in the 3×3 grid.
    const struct {
        PositionPreset preset;
        const char* name;
        QString caption;
        QString glyph;
        int row, col;
    } presets[] = {
        {PositionPreset::kTopLeft, "topLeftButton", tr("Top left"), QStringLiteral("\u2196"), 0, 0},
        {PositionPreset::kTop, "topButton", tr("Top"), QStringLiteral("\u2191"), 0, 1},
        {PositionPreset::kTopRight, "topRightButton", tr("Top right"), QStringLiteral("\u2197"), 0, 2},
        {PositionPreset::kLeft, "leftButton", tr("Left"), QStringLiteral("\u2190"), 1, 0},
        {PositionPreset::kCenter, "centerButton", tr("Centre"), QStringLiteral("\u25CF"), 1, 1},
        {PositionPreset::kRight, "rightButton", tr("Right"), QStringLiteral("\u2192"), 1, 2},
        {PositionPreset::kBottomLeft, "bottomLeftButton", tr("Bottom left"), QStringLiteral("\u2199"), 2, 0},
        {PositionPreset::kBottom, "bottomButton", tr("Bottom"), QStringLiteral("\u2193"), 2, 1},
        {PositionPreset::kBottomRight, "bottomRightButton", tr("Bottom right"), QStringLiteral("\u2198"), 2, 2},
    };
    for (const auto& p : presets) {
        auto* b = new QToolButton(position_buttons_);
        b->setObjectName(QLatin1String(p.name));
        b->setText(p.glyph);
        b->setToolTip(p.caption);
        b->setAccessibleName(p.caption);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setFixedSize(30, 26);
        const PositionPreset preset = p.preset;
        connect(b, &QToolButton::clicked, this, [this, preset] { presetClicked(preset); });
        grid->addWidget(b, p.row, p.col);
        // Slot i holds the button for PositionPreset(i). showAnchor relies on this when it turns
        // the index back into a preset.
        preset_buttons_[size_t(int(preset))] = b;
    }
    place->addSpacing(12);
    place->addWidget(position_buttons_);
    tile_spacing_row_ = new QWidget(place_box);
    auto* spacing_layout = new QHBoxLayout(tile_spacing_row_);
    spacing_layout->setContentsMargins(0, 0, 0, 0);
    auto* spacing_label = new QLabel(tr("Spacing:"), tile_spacing_row_);
    tile_spacing_ = new QSlider(Qt::Horizontal, tile_spacing_row_);
    tile_spacing_->setObjectName(QStringLiteral("tileSpacingSlider"));
    tile_spacing_->setAccessibleName(tr("Spacing"));
    tile_spacing_->setRange(editor::kTileSpacingRange.minimum, editor::kTileSpacingRange.maximum);
    tile_spacing_->setMinimumWidth(120);
    spacing_label->setBuddy(tile_spacing_);
    spacing_layout->addWidget(spacing_label);
    spacing_layout->addWidget(tile_spacing_, 1);
    place->addWidget(tile_spacing_row_, 1);
    place->addStretch(0);
    // The centre in percent of the picture: set by the buttons and by dragging, kept out of sight.
    x_field_ = Field(tr("X"), editor::kTextPositionRange, place_box);
    x_field_->setObjectName(QStringLiteral("xField"));
    x_field_->hide();
    y_field_ = Field(tr("Y"), editor::kTextPositionRange, place_box);
    y_field_->setObjectName(QStringLiteral("yField"));
    y_field_->hide();
    root->addWidget(place_box);
    root->addWidget(anchor_controls_);
    // An anchor change goes straight to edited rather than through changed(), so it never marks
    // the auto-size ratios as pending.
    connect(anchor_controls_, &AnchorControls::changed, this, [this] {
        anchored_ = anchor_controls_->placement();
        showAnchor();
        emit edited();
    });

    // Toggled, not clicked: an assistive tool's toggle action checks the button without a click. The two
    // buttons are exclusive, so the tile button's state is the whole choice.
    connect(tile_, &QRadioButton::toggled, this, [this](bool on) { tileChosen(on); });
    // valueChanged also fires when the value is set in code. showSettings blocks it, and
    // tileChosen reads the slider directly.
    connect(tile_spacing_, &QSlider::valueChanged, this, [this](int v) {
        settings_.tile_space = v;
        changed(false);
    });
    // The bool says which field was committed: false for X, true for Y.
    connect(x_field_, &NumberField::committed, this, [this] { positionEntered(false); });
    connect(y_field_, &NumberField::committed, this, [this] { positionEntered(true); });
}

void TextPanel::buildLookGroup(QVBoxLayout* root) {
    // Opacity and rotation, each a slider with its number.
    auto* look_box = new QGroupBox(tr("Opacity and rotation"), this);
    auto* look = new QGridLayout(look_box);
    opacity_ = SliderWithNumber::Opacity(tr("Opacity"), QStringLiteral("opacitySlider"),
                                         QStringLiteral("opacityPercent"), look_box);
    opacity_->setNumberAccessibleName(tr("Opacity in percent"));
    rotation_ = SliderWithNumber::Rotation(tr("Rotation"), QStringLiteral("rotationSlider"),
                                           QStringLiteral("rotationDegrees"), look_box);
    rotation_->setNumberAccessibleName(tr("Rotation in degrees"));
    auto* opacity_label = new QLabel(tr("Opacity:"), look_box);
    opacity_label->setBuddy(opacity_);
    auto* rotation_label = new QLabel(tr("Rotation:"), look_box);
    rotation_label->setBuddy(rotation_);
    look->addWidget(opacity_label, 0, 0);
    look->addWidget(opacity_, 0, 1);
    look->addWidget(rotation_label, 1, 0);
    look->addWidget(rotation_, 1, 1);
    look->setColumnStretch(1, 1);
    root->addWidget(look_box);

    // The slider's value goes into opacity unchanged. The value range is whatever the Opacity
    // factory sets up.
    connect(opacity_, &SliderWithNumber::valueChanged, this, [this](int v) {
        settings_.opacity = v;
        changed(false);
    });
    connect(rotation_, &SliderWithNumber::valueChanged, this, [this](int v) {
        settings_.rotate = v;
        changed(false);
    });
}

void TextPanel::buildBottomRow(QVBoxLayout* root) {
    auto* bottom = new QHBoxLayout;
    auto_size_ = new QCheckBox(tr("Size the text to suit every photo"), this);
    auto_size_->setObjectName(QStringLiteral("autoSizeCheck"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("addTextButton"));
    ok_->setToolTip(tr("Add a text layer with these settings"));
    bottom->addWidget(auto_size_, 1);
    root->addLayout(bottom);
    PinBelowPage(this, ok_);
    // The trailing stretch keeps the groups packed at the top of the page.
    root->addStretch(1);

    connect(auto_size_, &QCheckBox::toggled, this, &TextPanel::autoSizeToggled);
    connect(ok_, &QPushButton::clicked, this, &TextPanel::addRequested);
}

void TextPanel::showSettings() {
    // Every control shows the panel's settings; none of them reports it.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    // Every descendant widget gets a blocker that lives until the vector is destroyed when the
    // function returns. All the setters below therefore run silently and none of them writes back
    // into the state.
    for (QWidget* w : findChildren<QWidget*>()) blocks.push_back(std::make_unique<QSignalBlocker>(w));
    const layers::TMyTEXT_LAYER& s = settings_;
    QStringList lines;
    for (const std::string& l : lines_) lines << QString::fromStdString(l);
    // This is the reverse of the split in the text-change handler. lines_ stays as it was, because
    // that handler is blocked here.
    text_edit_->setPlainText(lines.join(QLatin1Char('\n')));
    // If the stored face is not installed here, showFontChoice receives −1 and shows the missing
    // name instead.
    const text::FontChoice font = text::ChooseFont(families_, font_name_, s.FontIndex);
    showFontChoice(font.installed ? font.index : -1, font.installed);
    char_width_->setText(QString::number(s.FontWidth));
    cell_height_->setText(QString::number(s.FontHeight));
    row_spacing_->setText(QString::number(s.line_number));
    lock_ratio_->setChecked(s.FontLock);
    font_color_->setColor(s.FontColor);
    bold_->setChecked(s.isBold);
    italic_->setChecked(s.isItalic);
    underline_->setChecked(s.isUnderline);
    flip_->setChecked(s.is90);
    align_left_->setChecked(s.isLeft);
    align_center_->setChecked(s.isCenter);
    align_right_->setChecked(s.isRight);
    shadow_->setChecked(s.isShadow);
    shadow_distance_->setText(QString::number(s.ShadowDic));
    shadow_softness_->setText(QString::number(s.ShadowSoft));
    shadow_distance_->setEnabled(s.isShadow);
    shadow_softness_->setEnabled(s.isShadow);
    shadow_color_->setColor(s.ShadowColor);
    background_->setChecked(s.BackOpen);
    background_color_->setColor(s.BackColor);
    single_->setChecked(!s.isTile);
    tile_->setChecked(s.isTile);
    // Single placement shows the nine preset buttons, and tiling shows the spacing slider.
    position_buttons_->setVisible(!s.isTile);
    tile_spacing_row_->setVisible(s.isTile);
    tile_spacing_->setEnabled(s.isTile);
    tile_spacing_->setValue(s.tile_space);
    x_field_->setText(Q(editor::PositionFieldText(s.X)));
    y_field_->setText(Q(editor::PositionFieldText(s.Y)));
    opacity_->setValue(s.opacity);
    rotation_->setValue(s.rotate);
    auto_size_->setChecked(s.autosize);
    // Called while the blockers are still active, so the sample's font and palette changes stay
    // silent too.
    updateSample();
}

void TextPanel::showFontChoice(int installed_index, bool installed) {
    // An earlier missing-face item is removed first, so there is at most one extra item at 0.
    // installed_index counts families_ only, so it is valid only after this removal.
    if (font_list_has_missing_) {
        font_list_->removeItem(0);
        font_list_has_missing_ = false;
    }
    if (installed) {
        font_list_->setCurrentIndex(installed_index);
        font_list_->setToolTip(QString());
        return;
    }
    // A face this machine lacks is still the design's: shown by name, drawn with fontconfig's substitute.
    const QString name = QString::fromStdString(font_name_);
    // The missing name is shown in italics at item 0, ahead of the installed families.
    font_list_->insertItem(0, name);
    QFont italic = font_list_->font();
    italic.setItalic(true);
    font_list_->setItemData(0, italic, Qt::FontRole);
    QString substitute;
    // Asks the font library which face it would actually draw with. A failure leaves substitute
    // empty, and the shorter message is used.
    try {
        text::FontLibrary fonts;
        substitute = QString::fromStdString(fonts.ResolveFamily(font_name_));
    } catch (const std::exception&) {
    }
    // When no substitute is known, or it has the same name, the message only says the face is
    // missing. Otherwise it also names the face used in its place.
    const QString hint = substitute.isEmpty() || substitute == name
                             ? tr("%1 is not installed here").arg(name)
                             : tr("%1 is not installed here; it is drawn with %2").arg(name, substitute);
    font_list_->setItemData(0, hint, Qt::ToolTipRole);
    font_list_->setToolTip(hint);
    font_list_has_missing_ = true;
    font_list_->setCurrentIndex(0);
}

void TextPanel::updateSample() {
    const layers::TMyTEXT_LAYER& s = settings_;
    // The sample uses the chosen face at sample_text_size_ points, at least 1, rather than the
    // layer's own pixel sizes.
    QFont f(QString::fromStdString(font_name_));
    f.setPointSize(std::max(1, sample_text_size_));
    f.setBold(s.isBold);
    f.setItalic(s.isItalic);
    f.setUnderline(s.isUnderline);
    text_edit_->setFont(f);
    QPalette pal = text_edit_->palette();
    pal.setColor(QPalette::Text, ToQColor(s.FontColor));
    // The box background is chosen from both the text and background colours through
    // ReadableSampleBackground.
    pal.setColor(QPalette::Base, ToQColor(editor::ReadableSampleBackground(s.FontColor, s.BackColor)));
    text_edit_->setPalette(pal);
    const TextAlignment a = layers::AlignmentOf(s);
    QTextOption option = text_edit_->document()->defaultTextOption();
    // Centre and right map to their Qt flags; every other value falls back to left.
    option.setAlignment(a == TextAlignment::kCenter  ? Qt::AlignHCenter
                        : a == TextAlignment::kRight ? Qt::AlignRight
                                                     : Qt::AlignLeft);
    text_edit_->document()->setDefaultTextOption(option);
    // Aligned text wraps; left-aligned text scrolls sideways.
    text_edit_->setLineWrapMode(a == TextAlignment::kLeft ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

// Every edit reported through here emits edited. A call with refresh false leaves any pending
// ratio request untouched.
void TextPanel::changed(bool refresh) {
    // A refresh measures the text anew: with auto-size on, the next measurement gives the ratios.
    if (refresh && settings_.autosize) ratio_pending_ = true;
    emit edited();
}

// The message goes through tr under this panel's context and is shown with only an OK button.
void TextPanel::say(std::string_view message) { OpenMessage(this, tr(std::string(message).c_str()), MessageButtons::kOkOnly); }

void TextPanel::fontChosen(int item) {
    // Item numbers are shifted by one while the missing face sits at item 0. Worked example: with
    // families {A,B,C} and a missing face shown, item 2 gives index 1, which is B. Item 0 gives
    // −1, which leaves the font as it was.
    const int index = item - (font_list_has_missing_ ? 1 : 0);
    if (index < 0) return;  // the missing face itself
    if (size_t(index) >= families_.size()) return;
    font_name_ = families_[size_t(index)];
    settings_.FontIndex = index;
    // Removing item 0 moves the current index down by one, so the chosen face stays selected. The
    // blocker keeps that removal from firing the list's signals.
    if (font_list_has_missing_) {
        const QSignalBlocker block(font_list_);
        font_list_->removeItem(0);
        font_list_has_missing_ = false;
        font_list_->setToolTip(QString());
    }
    updateSample();
    // A new face changes the measured size, so the change is reported with a refresh.
    changed(true);
}

void TextPanel::sizeListEntered() {
    // One size sets both dimensions: width = the entered value and height =
    // LockedCellHeight(value), whether or not the ratio lock is on. The list shows the entry's
    // normalised text while blocked, so setting it does not fire textActivated again.
    const editor::FieldEntry e = editor::SizeListEntry(size_list_->currentText().toStdString());
    {
        const QSignalBlocker block(size_list_);
        size_list_->setCurrentText(Q(e.shown));
    }
    // Entering the size already in force returns without reporting anything.
    if (settings_.FontWidth == e.value && settings_.FontHeight == editor::LockedCellHeight(e.value)) return;
    settings_.FontWidth = e.value;
    settings_.FontHeight = editor::LockedCellHeight(e.value);
    char_width_->setText(QString::number(settings_.FontWidth));
    cell_height_->setText(QString::number(settings_.FontHeight));
    changed(true);
}

void TextPanel::alignmentClicked(TextAlignment which, bool down) {
    // The array is indexed by TextAlignment's integer value, so its order must match the enum:
    // left, centre, right.
    QToolButton* buttons[] = {align_left_, align_center_, align_right_};
    if (down)
        for (QToolButton* b : buttons)
            if (b != buttons[int(which)]) {
                const QSignalBlocker block(b);
                b->setChecked(false);
            }
    // Clicking a pressed button raises it and leaves all three flags false. layers::AlignmentOf
    // then decides which alignment the sample uses.
    settings_.isLeft = align_left_->isChecked();
    settings_.isCenter = align_center_->isChecked();
    settings_.isRight = align_right_->isChecked();
    updateSample();
    changed(true);
}

void TextPanel::tileChosen(bool tile) {
    // Only the tile button is connected. It toggles on both when checked and when unchecked, and
    // this guard ignores any repeat of the state already held.
    if (settings_.isTile == tile) return;
    settings_.isTile = tile;
    // Tiled text is centred on the picture's corner (its copies cover the whole diagonal); a single copy
    // starts from the top-left corner again.
    const double at = tile ? -0.5 : 0.0;
    settings_.X = at;
    settings_.Y = at;
    x_field_->setText(Q(editor::PositionFieldText(at)));
    y_field_->setText(Q(editor::PositionFieldText(at)));
    // The preset is cleared so that a later measurement does not move the text back to a preset
    // position.
    preset_ = PositionPreset::kNone;
    position_buttons_->setVisible(!tile);
    tile_spacing_row_->setVisible(tile);
    tile_spacing_->setEnabled(tile);
    // The spacing is taken from what the slider currently shows, so the setting matches the
    // visible value when tiling starts.
    settings_.tile_space = tile_spacing_->value();
    emit edited();
}

void TextPanel::positionEntered(bool vertical) {
    NumberField* field = vertical ? y_field_ : x_field_;
    // The entry returns the text to show, a fraction of the picture and whether the input was
    // refused. As with the size fields, a refused entry still stores its fraction.
    const editor::PositionEntry e = editor::PositionFieldEntry(field->text().toStdString());
    field->setText(Q(e.shown));
    if (e.refused) say(editor::kPlaceDigitMessage);
    (vertical ? settings_.Y : settings_.X) = e.fraction;
    emit edited();
}

// Returns true only when the text actually moved; callers decide whether to report. Before any
// measurement the text box counts as 0×0. Both coordinates go through ClampTextPosition before
// they are compared.
bool TextPanel::placeByPreset() {
    if (preset_ == PositionPreset::kNone) return false;
    const layers::BoxSize box = measured_box_.value_or(layers::BoxSize{});
    const editor::Position p = editor::PresetPosition(preset_, photo_.previewWidth, photo_.previewHeight, box.width,
                                                      box.height, {settings_.X, settings_.Y});
    const double x = editor::ClampTextPosition(p.x), y = editor::ClampTextPosition(p.y);
    if (x == settings_.X && y == settings_.Y) return false;
    settings_.X = x;
    settings_.Y = y;
    x_field_->setText(Q(editor::PositionFieldText(x)));
    y_field_->setText(Q(editor::PositionFieldText(y)));
    return true;
}

void TextPanel::showAnchor() {
    anchor_controls_->show(anchored_);
    for (size_t i = 0; i < preset_buttons_.size(); ++i) {
        if (!preset_buttons_[i]) continue;
        // The position buttons act as a checkable group only while the text is anchored, with the
        // button for the current anchor checked. When not anchored they behave as plain buttons.
        preset_buttons_[i]->setCheckable(anchored_.has_value());
        preset_buttons_[i]->setChecked(anchored_ && editor::PresetOfAnchor(anchored_->anchor) == PositionPreset(int(i)));
    }
    // An anchored text is placed by its anchor and margin, so the direct X/Y entries are switched
    // off.
    x_field_->setEnabled(!anchored_);
    y_field_->setEnabled(!anchored_);
}

void TextPanel::presetClicked(PositionPreset preset) {
    // For an anchored text, a preset only changes the anchor; the margin stays as it was.
    if (anchored_) {
        anchored_->anchor = editor::AnchorOfPreset(preset);
        showAnchor();
        emit edited();
        return;
    }
    const bool new_preset = preset != preset_;
    preset_ = preset;
    const bool moved = placeByPreset();
    // A new preset is reported even if the text did not move. Clicking the current preset again is
    // reported only if the text moved.
    if (new_preset || moved) emit edited();
}

void TextPanel::autoSizeToggled(bool on) {
    settings_.autosize = on;
    // Turning auto-size on takes the ratios from the last drawn size and the preview width.
    // Turning it off keeps the stored ratios unchanged.
    if (on) {
        const layers::BoxSize drawn = measured_drawn_.value_or(layers::BoxSize{});
        if (const auto r = editor::AutoSizeRatiosOf(drawn.width, drawn.height, photo_.previewWidth)) {
            settings_.text_ratio_x = r->x;
            settings_.text_ratio_y = r->y;
            ratio_pending_ = false;
        } else {
            ratio_pending_ = true;  // nothing measured yet: the first measurement gives them
        }
    }
    emit edited();
}

void TextPanel::insertText(const QString& text) {
    text_edit_->insertPlainText(text);  // replaces the selection; the change handler takes the lines
    // Focus returns to the text box after a menu was used.
    text_edit_->setFocus();
}

void TextPanel::loadLayer(const layers::Layer& layer) {
    // A layer of any other type is ignored, and the panel keeps its current state.
    const auto* t = dynamic_cast<const layers::TextLayer*>(&layer);
    if (!t) return;
    lines_ = t->text;
    settings_ = t->text_layer;
    // The stored name and index are matched against this machine's families. If the layer has no
    // name, the matched face's name is used. The index is always replaced by the matched one.
    const text::FontChoice font = text::ChooseFont(families_, t->Fontname, t->text_layer.FontIndex);
    font_name_ = t->Fontname.empty() ? font.name : t->Fontname;
    settings_.FontIndex = font.index;
    // A loaded layer stays where it is until the user places it again.
    preset_ = PositionPreset::kNone;
    // A loaded layer keeps its stored ratios until an edit requests a refresh.
    ratio_pending_ = false;
    anchored_ = t->anchored;
    // showAnchor runs after showSettings, so the preset buttons' checkable state and the X/Y
    // enabling reflect the anchor and are not undone.
    showSettings();
    showAnchor();
}

void TextPanel::applyTo(layers::Layer& layer) const {
    auto* t = dynamic_cast<layers::TextLayer*>(&layer);
    if (!t) return;
    layers::TMyTEXT_LAYER record = settings_;
    // What the layer's last draw measured stays the layer's.
    record.true_width = t->text_layer.true_width;
    record.add_textwidth = t->text_layer.add_textwidth;
    record.add_textheight = t->text_layer.add_textheight;
    // Apart from the three measured fields kept from the layer, the record, the lines, the face
    // name and the anchor all replace what the layer held.
    t->text_layer = record;
    t->text = lines_;
    t->Fontname = font_name_;
    t->anchored = anchored_;
}

std::unique_ptr<layers::Layer> TextPanel::makeLayer() const {
    layers::TMyTEXT_LAYER record = settings_;
    // A new layer has not been drawn yet, so its measured fields start at zero.
    record.true_width = 0;
    record.add_textwidth = 0;
    record.add_textheight = 0;
    auto layer = std::make_unique<layers::TextLayer>(lines_, record);
    layer->Fontname = font_name_;
    layer->anchored = anchored_;
    return layer;
}

std::unique_ptr<layers::Layer> TextPanel::pendingLayer() const {
    // An empty text box offers no pending layer.
    if (lines_.empty()) return nullptr;
    return makeLayer();
}

void TextPanel::setPhoto(const PanelPhoto& photo) {
    photo_ = photo;
    // The stored preview size feeds the presets, auto-size and anchoring. The EXIF menu is enabled
    // only for a photo that has EXIF data.
    exif_menu_button_->setEnabled(photo.hasExif);
}

void TextPanel::showMeasurements(const layers::LayerMeasurements& measured) {
    anchor_controls_->showChosenAnchor(measured.chosen_anchor);
    // Each measurement may be missing; a missing value keeps the last one known.
    if (measured.panel_box) measured_box_ = measured.panel_box;
    if (measured.drawn_size) measured_drawn_ = measured.drawn_size;
    bool moved = false;
    // A pending ratio request is met once a drawn size exists and AutoSizeRatiosOf returns a
    // result. The pending flag is cleared even when the new ratios equal the stored ones; only a
    // change counts as a move.
    if (settings_.autosize && ratio_pending_ && measured_drawn_) {
        if (const auto r = editor::AutoSizeRatiosOf(measured_drawn_->width, measured_drawn_->height,
                                                    photo_.previewWidth)) {
            ratio_pending_ = false;
            if (r->x != settings_.text_ratio_x || r->y != settings_.text_ratio_y) {
                settings_.text_ratio_x = r->x;
                settings_.text_ratio_y = r->y;
                moved = true;
            }
        }
    }
    // A text placed by a position button follows its new size (an anchored one does so by itself).
    if (!anchored_ && placeByPreset()) moved = true;
    if (moved) emit edited();
}

std::optional<QPointF> TextPanel::position() const {
    // Without a measured box, an anchored text falls back to its stored X/Y centre.
    if (anchored_ && measured_box_) {
        const editor::CentreFraction c = editor::AnchoredCentre(anchor_controls_->asDrawn(*anchored_), photo_.previewWidth,
                                                                photo_.previewHeight, measured_box_->width,
                                                                measured_box_->height);
        return QPointF(c.x, c.y);
    }
    return QPointF(settings_.X, settings_.Y);
}

// The centre arrives as fractions of the picture.
void TextPanel::setPosition(QPointF centre) {
    if (anchored_) {
        // A drag keeps the anchor and changes the margin.
        const layers::BoxSize box = measured_box_.value_or(layers::BoxSize{});
        const double margin = editor::MarginFromCentre(anchor_controls_->asDrawn(*anchored_), photo_.previewWidth,
                                                       photo_.previewHeight, box.width, box.height,
                                                       {centre.x(), centre.y()});
        if (margin == anchored_->margin_percent) return;
        anchored_->margin_percent = margin;
        anchor_controls_->setMargin(margin);
        emit edited();
        return;
    }
    // Dragging clears the preset, so a later measurement leaves the dragged text where it was.
    preset_ = PositionPreset::kNone;
    const double x = editor::ClampTextPosition(centre.x()), y = editor::ClampTextPosition(centre.y());
    // A drag that does not change the clamped position reports nothing.
    if (x == settings_.X && y == settings_.Y) return;
    settings_.X = x;
    settings_.Y = y;
    x_field_->setText(Q(editor::PositionFieldText(x)));
    y_field_->setText(Q(editor::PositionFieldText(y)));
    emit edited();
}

}  // namespace lumetra::app
