#pragma once
// The output format list of the batch window with the option group of each format and "New DPI". It turns
// the controls into the engine's OutputOptions record; nothing here writes a file.

#include <QWidget>

#include "core/codecs/output_options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
#include "app/controls/color_swatch.h"

class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace lumetra::app {

class FormatOptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FormatOptionsPanel(QWidget* parent = nullptr);

    int formatIndex() const;
    void setFormatIndex(int index);
    // The options of the chosen format as they stand. The settings' EXIF text and GIF palette are added by
    // the caller.
    codecs::OutputOptions options() const;
    // Shows `o` in the format list and every group (what options() gives back, apart from the settings'
    // fields).
    void setOptions(const codecs::OutputOptions& o);
    // The format list and every option group, for the time of a run.
    void setRunning(bool running);

private:
    QWidget* makeJpegGroup();
    QWidget* makeGifGroup();
    QWidget* makeBmpGroup();
    QWidget* makeTgaGroup();
    QWidget* makeTiffGroup();
    QWidget* makeIcoGroup();
    // The web formats' groups and the metadata and colour choices (web_format_options.cpp).
    QWidget* makeWebpGroup();
    QWidget* makeAvifGroup();
    QWidget* makeJxlGroup();
    QWidget* makeMetadataRow();
    void webOptionsInto(codecs::OutputOptions& o) const;
    void showGroupOf(int index);

    QComboBox* format_;
    QStackedWidget* groups_;
    QWidget* empty_group_;
    QWidget* jpeg_group_;
    QWidget* gif_group_;
    QWidget* bmp_group_;
    QWidget* tga_group_;
    QWidget* tiff_group_;
    QWidget* ico_group_;
    QWidget* webp_group_;
    QWidget* avif_group_;
    QWidget* jxl_group_;
    QWidget* metadata_row_;
    QCheckBox* new_dpi_check_;
    QSpinBox* new_dpi_;

    QSlider* jpeg_quality_;
    QLabel* jpeg_quality_label_;
    QCheckBox* gif_transparent_;
    ColorSwatch* gif_color_;
    QButtonGroup* gif_depth_;
    QButtonGroup* bmp_black_white_;
    QButtonGroup* bmp_depth_;
    QCheckBox* tga_compression_;
    QButtonGroup* tga_depth_;
    QComboBox* tiff_compression_;
    QButtonGroup* tiff_depth_;
    QCheckBox* ico_transparent_;
    ColorSwatch* ico_color_;
    QButtonGroup* ico_size_;
    QButtonGroup* ico_depth_;
    QSpinBox* webp_quality_;
    QCheckBox* webp_lossless_;
    QSpinBox* webp_effort_;
    QSpinBox* avif_quality_;
    QSpinBox* avif_speed_;
    QSpinBox* jxl_quality_;
    QCheckBox* jxl_lossless_;
    QSpinBox* jxl_effort_;
    QComboBox* metadata_;
    QCheckBox* convert_to_srgb_;
};

}  // namespace lumetra::app
