/*
 * A two-column dialog that edits the stored settings in the application context: EXIF description,
 * preview reduction, completion sound, worker count, GIF palette, JPEG turning and the text box
 * size. readSettings fills the controls at the end of construction and again each time the window
 * is shown by the program. writeSettings copies them back only on OK, then emits saved. Cancel
 * writes nothing. The preview reduction choice lives only in a member of this window, not in the
 * settings.
 */
#include "app/program/settings_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/qt_interop.h"
#include "app/controls/glyph_icon.h"
#include "app/common/app_context.h"
#include "core/base/error.h"

namespace lumetra::app {

namespace {

// A number the file holds as text that is not a number falls back to its default.
template <typename Read>
int NumberOr(Read read, int def) {
    // Only this program's Error is caught; any other exception still reaches the caller.
    try {
        return read();
    } catch (const Error&) {
        return def;
    }
}

}  // namespace

// context_ is held by reference, so the context must outlive the window.
SettingsWindow::SettingsWindow(AppContext& context, QWidget* owner) : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Setup"));
    // Two columns: in one the settings would be taller than a laptop's screen, and at 200 % than most.
    auto* window_layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* layout = new QVBoxLayout;  // the output and the run
    auto* right = new QVBoxLayout;   // turning, palettes and the text box
    // Equal stretch on both columns gives each half the width.
    columns->addLayout(layout, 1);
    columns->addLayout(right, 1);
    window_layout->addLayout(columns, 1);

    // EXIF text written into the output photos.
    auto* exif_group = new QGroupBox(this);
    auto* exif_layout = new QVBoxLayout(exif_group);
    auto* exif_row = new QHBoxLayout;
    exif_check_ = new QCheckBox(tr("Add EXIF text to the photos while watermarking them"), exif_group);
    exif_check_->setObjectName(QStringLiteral("exifTextCheck"));
    exif_row->addWidget(exif_check_, 1);
    exif_info_ = new QToolButton(exif_group);
    exif_info_->setObjectName(QStringLiteral("exifInfoButton"));
    exif_info_->setAutoRaise(true);
    exif_info_->setIcon(GlyphIcon(glyphs::Info));
    // Two translated halves joined by a line break keep the tooltip to two short lines.
    const QString info = tr("EXIF text can be read in a photo's") + QLatin1Char('\n') +
                         tr("properties: an invisible watermark.");
    exif_info_->setToolTip(info);
    // simplified() turns the line break into a space for the screen reader.
    exif_info_->setAccessibleName(info.simplified());
    connect(exif_info_, &QToolButton::clicked, this, [this, info] {
        // Clicking shows the tip at once, just under the button's bottom-left corner, so it can be
        // reached without hovering.
        QToolTip::showText(exif_info_->mapToGlobal(QPoint(0, exif_info_->height())), info, exif_info_);
    });
    exif_row->addWidget(exif_info_);
    exif_layout->addLayout(exif_row);
    exif_text_ = new QLineEdit(exif_group);
    exif_text_->setObjectName(QStringLiteral("exifTextEdit"));
    exif_text_->setAccessibleName(tr("EXIF description"));
    // Shown in the empty box only; never a value of its own.
    exif_text_->setPlaceholderText(tr("Enter image description here..."));
    exif_layout->addWidget(exif_text_);
    layout->addWidget(exif_group);
    // This only fires when the state changes, which is why readSettings also sets the enabled
    // state itself.
    connect(exif_check_, &QCheckBox::toggled, exif_text_, &QWidget::setEnabled);

    // Preview reduction.
    auto* preview_group = new QGroupBox(this);
    auto* preview_layout = new QVBoxLayout(preview_group);
    reduce_check_ = new QCheckBox(
        tr("Pictures larger than 800 × 800 pixels are reduced to a smaller size"), preview_group);
    reduce_check_->setObjectName(QStringLiteral("reducePreviewCheck"));
    preview_layout->addWidget(reduce_check_);
    auto* reduce_label = new QLabel(tr("throughout the editing process."), preview_group);
    reduce_label->setObjectName(QStringLiteral("reducePreviewLabel"));
    // Indented so this line reads as a continuation of the check box's caption.
    reduce_label->setIndent(24);
    preview_layout->addWidget(reduce_label);
    layout->addWidget(preview_group);

    // Completion sound.
    auto* sound_group = new QGroupBox(this);
    auto* sound_layout = new QVBoxLayout(sound_group);
    sound_check_ = new QCheckBox(tr("Play a sound when the batch is finished"), sound_group);
    sound_check_->setObjectName(QStringLiteral("soundCheck"));
    sound_layout->addWidget(sound_check_);
    auto* sound_row = new QHBoxLayout;
    sound_file_ = new QLineEdit(sound_group);
    sound_file_->setObjectName(QStringLiteral("soundFileEdit"));
    sound_file_->setAccessibleName(tr("Sound file"));
    // Read-only: the path changes only through the chooser button or readSettings.
    sound_file_->setReadOnly(true);
    sound_row->addWidget(sound_file_, 1);
    sound_button_ = new QToolButton(sound_group);
    sound_button_->setObjectName(QStringLiteral("soundFileButton"));
    sound_button_->setText(tr("..."));
    sound_button_->setToolTip(tr("Choose the sound file"));
    sound_button_->setAccessibleName(tr("Choose the sound file"));
    sound_row->addWidget(sound_button_);
    sound_layout->addLayout(sound_row);
    layout->addWidget(sound_group);
    connect(sound_check_, &QCheckBox::toggled, this, [this](bool on) {
        sound_file_->setEnabled(on);
        sound_button_->setEnabled(on);
    });
    connect(sound_button_, &QToolButton::clicked, this, &SettingsWindow::chooseSoundFile);
    // Any text that does not name an existing file clears the check. That raises toggled(false),
    // which disables the field and the button. A chosen file never turns the check back on by
    // itself.
    connect(sound_file_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!QFileInfo(text).isFile()) sound_check_->setChecked(false);
    });

    // How many photos a batch run composes at once.
    auto* workers_row = new QHBoxLayout;
    auto* workers_label = new QLabel(tr("Photos processed at once:"), this);
    workers_ = new QSpinBox(this);
    workers_->setObjectName(QStringLiteral("workersSpin"));
    workers_->setAccessibleName(tr("Photos processed at once"));
    // Values outside 1 to kMaxWorkers given to setValue are clamped into the range.
    workers_->setRange(1, platform::Settings::kMaxWorkers);
    workers_->setToolTip(tr("More use more memory; this computer has %1 processor cores.")
                             .arg(platform::Settings::DefaultWorkers()));
    workers_label->setBuddy(workers_);
    workers_row->addWidget(workers_label);
    workers_row->addWidget(workers_);
    workers_row->addStretch(1);
    layout->addLayout(workers_row);

    // Palette of animated GIF output.
    auto* gif_group = new QGroupBox(tr("Animated GIF palette"), this);
    auto* gif_layout = new QHBoxLayout(gif_group);
    palette_group_ = new QButtonGroup(this);
    // Each button's index here is its id in the group, and checkedId is written as the stored
    // option. The order of these arrays must therefore match the stored values 0, 1 and 2.
    const char* names[3] = {"adaptivePaletteRadio", "optimizePaletteRadio", "colorJitterRadio"};
    const QString captions[3] = {tr("Adaptive Palette"), tr("Optimize Palette"), tr("Color Jitter")};
    for (int i = 0; i < 3; ++i) {
        palette_radio_[i] = new QRadioButton(captions[i], gif_group);
        palette_radio_[i]->setObjectName(QString::fromLatin1(names[i]));
        palette_group_->addButton(palette_radio_[i], i);
        gif_layout->addWidget(palette_radio_[i]);
    }
    right->addWidget(gif_group);

    // Turning a JPEG photo whose size does not allow a lossless turn.
    auto* jpeg_group = new QGroupBox(tr("Turning a JPEG photo that cannot be turned without loss"), this);
    jpeg_group->setObjectName(QStringLiteral("jpegTurnGroup"));
    auto* jpeg_layout = new QVBoxLayout(jpeg_group);
    jpeg_turn_group_ = new QButtonGroup(this);
    // Same rule: ids 0 to 2 follow this order and are what is stored.
    const char* jpeg_names[3] = {"encodeAgainRadio", "orientationOnlyRadio", "trimEdgesRadio"};
    const QString jpeg_captions[3] = {tr("Encode it again (some loss)"),
                                      tr("Change only its EXIF orientation (the pixels stay as they are)"),
                                      tr("Drop the partial blocks at its edge (at most 15 pixels)")};
    for (int i = 0; i < 3; ++i) {
        jpeg_turn_radio_[i] = new QRadioButton(jpeg_captions[i], jpeg_group);
        jpeg_turn_radio_[i]->setObjectName(QString::fromLatin1(jpeg_names[i]));
        jpeg_turn_group_->addButton(jpeg_turn_radio_[i], i);
        jpeg_layout->addWidget(jpeg_turn_radio_[i]);
    }
    right->addWidget(jpeg_group);


    // Size of the editor's text input box.
    auto* size_group = new QGroupBox(this);
    auto* size_layout = new QVBoxLayout(size_group);
    auto* size_label = new QLabel(tr("Size of the text shown in the text box"), size_group);
    size_label->setObjectName(QStringLiteral("displayTextSizeLabel"));
    size_layout->addWidget(size_label);
    auto* size_row = new QHBoxLayout;
    size_slider_ = new QSlider(Qt::Horizontal, size_group);
    size_slider_->setObjectName(QStringLiteral("displayTextSizeSlider"));
    size_slider_->setAccessibleName(tr("Size of the text shown in the text box"));
    // Point sizes 0 to 100; displaySizeChanged shows 0 at 1 pt.
    size_slider_->setRange(0, 100);
    size_row->addWidget(size_slider_, 1);
    auto* size_caption = new QLabel(tr("Size:"), size_group);
    size_row->addWidget(size_caption);
    size_edit_ = new QLineEdit(size_group);
    size_edit_->setObjectName(QStringLiteral("displayTextSizeEdit"));
    size_edit_->setAccessibleName(tr("Size:"));
    size_edit_->setReadOnly(true);
    // Four zeros plus 12 pixels for the frame leaves room for "100".
    size_edit_->setFixedWidth(size_edit_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    size_caption->setBuddy(size_edit_);
    size_row->addWidget(size_edit_);
    size_layout->addLayout(size_row);
    // A sample at the chosen size says more than the number alone; its height is kept at the largest size so
    // the window does not jump while the slider moves.
    size_sample_ = new QLabel(tr("Sample text"), size_group);
    size_sample_->setObjectName(QStringLiteral("displayTextSizeSample"));
    QFont largest = size_sample_->font();
    // The slider's maximum, 100, used as a point size, gives the tallest line the sample can need.
    largest.setPointSize(size_slider_->maximum());
    size_sample_->setMinimumHeight(QFontMetrics(largest).height());
    size_layout->addWidget(size_sample_);
    right->addWidget(size_group);
    connect(size_slider_, &QSlider::valueChanged, this, &SettingsWindow::displaySizeChanged);

    layout->addStretch(1);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    window_layout->addLayout(buttons);
    adjustSize();  // its size before it is shown, so that it is centred on its owner
    connect(ok, &QPushButton::clicked, this, [this] {
        writeSettings();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, after every connection, so the signals the controls raise while being filled
    // reach their handlers.
    readSettings();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    // Read when shown, not at every activation: returning from the sound file dialog keeps the choice.
    if (!event->spontaneous()) readSettings();
    QDialog::showEvent(event);
}

void SettingsWindow::readSettings() {
    const platform::Settings& s = context_.settings;
    // If the stored size is unreadable, 12 is used. The value is then read back from the slider,
    // so a stored 150 is clamped to 100. displaySizeChanged is called directly because setValue
    // emits nothing when the value is already the slider's.
    const int size = NumberOr([&] { return s.DisplayTextSize(); }, 12);
    size_slider_->setValue(size);
    displaySizeChanged(size_slider_->value());
    const int gif = NumberOr([&] { return s.GifAnimationOption(); }, 0);
    // An out-of-range option keeps the current choice. When nothing is checked yet, as on the
    // first read, it falls back to the first button: a stored 7 gives Adaptive Palette.
    if (gif >= 0 && gif <= 2) palette_radio_[gif]->setChecked(true);
    else if (!palette_group_->checkedButton()) palette_radio_[0]->setChecked(true);
    const int jpeg_turn = NumberOr([&] { return s.JpegPartialBlocks(); }, 0);
    // Unlike the palette, an out-of-range value here always selects the first button.
    jpeg_turn_radio_[jpeg_turn >= 0 && jpeg_turn <= 2 ? jpeg_turn : 0]->setChecked(true);
    workers_->setValue(NumberOr([&] { return s.Workers(); }, platform::Settings::DefaultWorkers()));

    // The path shown is the context's defaultSoundFile; setting it may clear the check through the
    // textChanged handler, and the next lines set the state again anyway.
    sound_file_->setText(context_.defaultSoundFile());
    // Sound counts as on only when the setting says so and the file exists.
    const bool sound_on = s.Sound() && QFileInfo(sound_file_->text()).isFile();
    sound_check_->setChecked(sound_on);
    // Set directly, since setChecked to an unchanged value emits no toggled.
    sound_file_->setEnabled(sound_on);
    sound_button_->setEnabled(sound_on);

    exif_check_->setChecked(s.ImageMemoCheck());
    exif_text_->setEnabled(exif_check_->isChecked());
    QString memo = QString::fromStdString(s.ImageMemo());
    // Older files saved the hint itself as the description; it is not one.
    if (memo == QString::fromLatin1(platform::kImageMemoPlaceholder.data(), int(platform::kImageMemoPlaceholder.size())))
        memo.clear();
    exif_text_->setText(memo);
    // Comes from the member that writeSettings updates, not from the settings file.
    reduce_check_->setChecked(reduce_previews_);
}

void SettingsWindow::writeSettings() {
    platform::Settings& s = context_.settings;
    // Failed writes (a read-only folder) are not reported.
    s.SetDisplayTextSize(size_edit_->text().toInt());
    // checkedId is -1 when no button is checked; max turns that into 0.
    s.SetGifAnimationOption(std::max(0, palette_group_->checkedId()));
    // Written only when it changes, so a file that never had the key keeps its bytes.
    const int jpeg_turn = std::max(0, jpeg_turn_group_->checkedId());
    if (jpeg_turn != NumberOr([&] { return s.JpegPartialBlocks(); }, 0)) s.SetJpegPartialBlocks(jpeg_turn);
    // The same rule as the turn option. If the stored count reads as 8 (or fails and falls back to
    // the default of 8) and the spin box shows 8, nothing is written.
    if (workers_->value() != NumberOr([&] { return s.Workers(); }, platform::Settings::DefaultWorkers()))
        s.SetWorkers(workers_->value());
    s.SetImageMemoCheck(exif_check_->isChecked());
    s.SetImageMemo(exif_text_->text().toStdString());
    s.SetSound(sound_check_->isChecked());
    // The path is written even when sound is off, so the chosen file is kept for later.
    s.SetSoundFile(ToFileName(sound_file_->text()));
    // This is kept only in the window, so it lasts as long as this object does.
    reduce_previews_ = reduce_check_->isChecked();
    // Emitted after every write and before the OK handler calls accept.
    emit saved();
}

void SettingsWindow::chooseSoundFile() {
    // The file dialog opens in the folder of the current sound file.
    const QString start = QFileInfo(sound_file_->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, tr("Open"), start, tr("Wave File (*.wav)"));
    // A cancelled dialog returns an empty string, which keeps the old path.
    if (!file.isEmpty()) sound_file_->setText(file);
}

void SettingsWindow::displaySizeChanged(int value) {
    QFont f = size_sample_->font();
    f.setPointSize(std::max(1, value));  // as the editor's text box shows it
    size_sample_->setFont(f);
    // The edit shows the raw slider value, so 0 stays 0 here.
    size_edit_->setText(QString::number(value));
}

}  // namespace lumetra::app
