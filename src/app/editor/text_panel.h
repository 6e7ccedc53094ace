#pragma once
// The text panel: the text of a text watermark and every setting of its look and place. While a text layer
// is selected the editor writes these settings into it after every change; otherwise they are the pending
// text drawn on the preview, and OK adds them as a new layer.


#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/layer_panel.h"
#include "core/editor/position_presets.h"
#include "core/layers/text_layer.h"

class QCheckBox;
class QVBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QToolButton;
class QWidget;

namespace lumetra::app {

class AnchorControls;
class ColorSwatch;
class SliderWithNumber;
class NumberField;

class TextPanel : public LayerPanel {
    Q_OBJECT
public:
    // families: this machine's font list; the engine's font library is asked when it is empty.
    // sampleTextSize: the point size of the text box (the "display text size" setting).
    explicit TextPanel(std::vector<std::string> families = {}, int sampleTextSize = 12, QWidget* parent = nullptr);

    layers::LayerKind kind() const override { return layers::kTextLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;
    std::unique_ptr<layers::Layer> pendingLayer() const override;
    void setPhoto(const PanelPhoto& photo) override;
    void showMeasurements(const layers::LayerMeasurements& measured) override;
    bool movable() const override { return true; }
    std::optional<QPointF> position() const override;
    void setPosition(QPointF centre) override;

    // What the panel holds.
    const layers::TMyTEXT_LAYER& settings() const { return settings_; }
    const std::string& fontName() const { return font_name_; }
    const std::vector<std::string>& lines() const { return lines_; }
    editor::PositionPreset positionPreset() const { return preset_; }

private:
    void buildControls();
    // One group of controls each, with what its controls change.
    void buildTextGroup(QVBoxLayout* root);
    void buildFontGroup(QVBoxLayout* root);
    void buildEffectsGroup(QVBoxLayout* root);
    void buildPlacementGroup(QVBoxLayout* root);
    void buildLookGroup(QVBoxLayout* root);
    void buildBottomRow(QVBoxLayout* root);
    void showSettings();  // the controls from settings_, lines_ and font_name_, with their signals blocked
    void showFontChoice(int installed_index, bool installed);
    void updateSample();
    void changed(bool refresh);  // a user change: the layer or the preview follows
    void say(std::string_view message);

    void fontChosen(int item);
    void sizeListEntered();
    void alignmentClicked(layers::TextAlignment which, bool down);
    void tileChosen(bool tile);
    void positionEntered(bool vertical);
    void presetClicked(editor::PositionPreset preset);
    void autoSizeToggled(bool on);
    void insertText(const QString& text);
    bool placeByPreset();  // the active preset against the last measured box; true when X or Y moved
    void showAnchor();     // the anchor controls, the buttons' checked anchor and the X and Y fields

    std::vector<std::string> families_;
    int sample_text_size_ = 12;
    std::vector<std::string> lines_{"Click to Input Text!"};
    std::string font_name_;
    layers::TMyTEXT_LAYER settings_;
    editor::PositionPreset preset_ = editor::PositionPreset::kNone;
    // The next measurement gives the auto-size ratios (a setting that changes the text's size was edited).
    bool ratio_pending_ = true;
    PanelPhoto photo_;
    std::optional<layers::BoxSize> measured_box_;    // the box the position buttons place
    std::optional<layers::BoxSize> measured_drawn_;  // the text picture before auto-size

    QTextEdit* text_edit_ = nullptr;
    QToolButton* symbol_menu_button_ = nullptr;
    QToolButton* file_info_menu_button_ = nullptr;
    QToolButton* exif_menu_button_ = nullptr;
    QComboBox* font_list_ = nullptr;
    bool font_list_has_missing_ = false;  // item 0 is a face this machine lacks
    QComboBox* size_list_ = nullptr;
    NumberField* char_width_ = nullptr;
    NumberField* cell_height_ = nullptr;
    NumberField* row_spacing_ = nullptr;
    QCheckBox* lock_ratio_ = nullptr;
    ColorSwatch* font_color_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* flip_ = nullptr;
    QToolButton* align_left_ = nullptr;
    QToolButton* align_center_ = nullptr;
    QToolButton* align_right_ = nullptr;
    QCheckBox* shadow_ = nullptr;
    NumberField* shadow_distance_ = nullptr;
    NumberField* shadow_softness_ = nullptr;
    ColorSwatch* shadow_color_ = nullptr;
    QCheckBox* background_ = nullptr;
    ColorSwatch* background_color_ = nullptr;
    QRadioButton* single_ = nullptr;
    QRadioButton* tile_ = nullptr;
    QWidget* position_buttons_ = nullptr;
    AnchorControls* anchor_controls_ = nullptr;
    // Set: the text is anchored (the position buttons choose the anchor, a drag the margin).
    std::optional<layers::AnchoredPlacement> anchored_;
    std::array<QToolButton*, 9> preset_buttons_{};
    QWidget* tile_spacing_row_ = nullptr;
    QSlider* tile_spacing_ = nullptr;
    NumberField* x_field_ = nullptr;
    NumberField* y_field_ = nullptr;
    SliderWithNumber* opacity_ = nullptr;
    SliderWithNumber* rotation_ = nullptr;
    QCheckBox* auto_size_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace lumetra::app
