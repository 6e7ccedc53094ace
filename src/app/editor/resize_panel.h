#pragma once
// The resize panel: the output size in pixels (with a list of common resolutions and a proportion lock) or
// in percent, and the filter. The panel shows a resize layer's settings and writes them into the layer when
// the user edits them; the layer then resizes by what it holds, in the editor and in the batch alike.

#include "app/controls/layer_panel.h"
#include "core/layers/resize_panel_state.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace lumetra::app {

class ResizePanel : public LayerPanel {
    Q_OBJECT
public:
    explicit ResizePanel(QWidget* parent = nullptr);

    layers::LayerKind kind() const override { return layers::kResizeLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;
    std::unique_ptr<layers::Layer> pendingLayer() const override;
    void setPhoto(const PanelPhoto& photo) override;

    const layers::ResizePanelState& state() const { return state_; }
    // The add button, offered only while the design has no layer of this kind (there is at most one).
    void setAddEnabled(bool enabled);
    bool lockOn() const;
    double aspect() const { return aspect_; }

private:
    void showState();  // the controls from the state, without reporting
    // One group of controls each, with what its controls change.
    void buildSourceGroup(QVBoxLayout* root);
    void buildPixelGroup(QVBoxLayout* root);
    void buildPercentGroup(QVBoxLayout* root);
    void buildProportionalControls(QVBoxLayout* root);
    void buildFilterRow(QVBoxLayout* root);
    void buildButtons(QVBoxLayout* root);
    void chooseProportionalMode();
    void updateCaption();
    void okClicked();

    layers::ResizePanelState state_;
    double aspect_ = 0;  // the photo's width ÷ height, taken when the lock is switched on
    PanelPhoto photo_;

    QLabel* source_width_ = nullptr;
    QLabel* source_height_ = nullptr;
    QLabel* source_aspect_ = nullptr;
    QRadioButton* pixel_mode_ = nullptr;
    QRadioButton* percent_mode_ = nullptr;
    QGroupBox* pixel_box_ = nullptr;
    QGroupBox* percent_box_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* constrain_ = nullptr;
    QComboBox* resolutions_ = nullptr;
    QSpinBox* width_percent_ = nullptr;
    QSpinBox* height_percent_ = nullptr;
    QCheckBox* same_percent_ = nullptr;
    QComboBox* filter_ = nullptr;
    // The proportional modes (long side, short side, fit inside a box, width, height) and their checks.
    QRadioButton* proportional_mode_ = nullptr;
    QGroupBox* proportional_box_ = nullptr;
    QComboBox* proportional_list_ = nullptr;
    QSpinBox* target_ = nullptr;
    QLabel* target_by_ = nullptr;
    QSpinBox* target_height_ = nullptr;
    QCheckBox* never_enlarge_ = nullptr;
    QCheckBox* resize_first_ = nullptr;
    QLabel* order_note_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace lumetra::app
