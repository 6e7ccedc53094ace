#pragma once
// The crop panel: the crop's four edges in percent of the picture or in pixels of the photo, the proportion
// locks, a small view of the area kept, and the buttons that reset the crop and add the crop layer. The
// editor's canvas draws the crop box from these edges and drags it through setPercent and setPixels.

#include <QImage>

#include <array>

#include "app/controls/layer_panel.h"
#include "core/editor/crop_panel.h"

class QCheckBox;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumetra::app {

class NumberField;

class CropPanel : public LayerPanel {
    Q_OBJECT
public:
    explicit CropPanel(QWidget* parent = nullptr);

    layers::LayerKind kind() const override { return layers::kCropLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;
    void setPhoto(const PanelPhoto& photo) override;

    // The edges in percent of the composed picture. Setting them runs each changed edge through its field's
    // rules (limits, and the lock of percentage mode), shows them and emits edited().
    editor::CropPercent percent() const { return percent_; }
    void setPercent(const editor::CropPercent& percent);
    // The edges in pixels of the photo at full size; the same with the pixel fields' rules.
    editor::CropPixels pixels() const { return pixels_; }
    void setPixels(const editor::CropPixels& pixels);
    // The crop is set in percent (otherwise in pixels).
    bool percentMode() const { return mode_percent_; }
    // The crop box is to be shown on the canvas: the panel is on screen.
    bool previewOn() const { return isVisible(); }
    // The proportion lock of the current mode is on.
    bool lockOn() const;
    // The add button, offered only while the design has no layer of this kind (there is at most one).
    void setAddEnabled(bool enabled);
    // The composed picture the small crop view cuts its area from.
    void showComposed(const QImage& composed);

private:
    // One group of controls each, with what its controls change.
    void buildModeRow(QVBoxLayout* root);
    void buildPercentGroup(QVBoxLayout* root);
    void buildPixelGroup(QVBoxLayout* root);
    void buildPreview(QVBoxLayout* root);
    void buildButtons();
    void percentEntered(editor::CropEdge edge);
    void pixelsEntered(editor::CropEdge edge);
    void modeChosen(bool percent);
    void reset();
    void showEdges();  // fields, read-out and the small view from the state, without reporting
    void updateView();
    int canvasWidth() const;
    int canvasHeight() const;

    editor::CropPercent percent_;
    editor::CropPixels pixels_;
    bool mode_percent_ = true;   // the record's two mode flags, kept as loaded
    bool mode_pixels_ = false;
    bool pixels_set_ = false;    // the pixel edges were given (else the first photo gives them)
    QString size_readout_;
    PanelPhoto photo_;
    QImage composed_;

    QRadioButton* percent_mode_ = nullptr;
    QRadioButton* pixel_mode_ = nullptr;
    QGroupBox* percent_box_ = nullptr;
    QGroupBox* pixel_box_ = nullptr;
    std::array<NumberField*, 4> percent_fields_{};  // left, top, right, bottom
    std::array<NumberField*, 4> pixel_fields_{};
    QCheckBox* keep_proportion_ = nullptr;      // percentage mode
    QCheckBox* constrain_proportion_ = nullptr;  // pixel mode; kept in the layer
    QLabel* size_label_ = nullptr;
    QLabel* view_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace lumetra::app
