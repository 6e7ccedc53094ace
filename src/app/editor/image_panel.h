#pragma once
// The image (logo) panel: which logo, its scale with the aspect lock, shadow, colour key, single or tiled
// placement, position, opacity, rotation and auto-size. The logo is a picture held by the panel: one read
// from a file (remembered in the settings), the built-in one, or an inverted copy; new layers take a copy.

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <array>
#include <optional>

#include "app/controls/layer_panel.h"
#include "core/editor/position_presets.h"
#include "core/imaging/bitmap.h"
#include "core/layers/image_layer.h"

class QCheckBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace lumetra::app {

class AnchorControls;

struct AppContext;
class ColorSwatch;
class SliderWithNumber;
class ImagePanel;

// The logo preview: shows the picture the panel composed; a press picks the key colour while the key is on.
class LogoPreview : public QWidget {
    Q_OBJECT
public:
    explicit LogoPreview(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    QSize sizeHint() const override { return {270, 136}; }

signals:
    void pressed(QPoint at);
    void doubleClicked();
    void menuRequested(QPoint globalAt);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

class ImagePanel : public LayerPanel {
    Q_OBJECT
public:
    explicit ImagePanel(AppContext& context, QWidget* parent = nullptr);

    layers::LayerKind kind() const override { return layers::kImageLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;
    std::unique_ptr<layers::Layer> pendingLayer() const override;
    void setPhoto(const PanelPhoto& photo) override;
    void showMeasurements(const layers::LayerMeasurements& measured) override;
    bool movable() const override { return true; }
    std::optional<QPointF> position() const override;
    void setPosition(QPointF centre) override;

    // Reads a logo file into the panel and remembers it in the settings. A file that cannot be read changes
    // nothing (a message says so) and gives false.
    bool loadLogoFile(const QString& path);
    // Turns every colour of the logo to its opposite; the logo then lives only in memory.
    void invertLogo();
    const Bitmap& logo() const { return logo_; }
    const Bitmap& logoMask() const { return mask_; }
    QString logoPath() const;
    const QImage& previewPicture() const;

    // The whole panel's size; it scrolls when given less.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    // One group of controls each, with what its controls change.
    void buildLogoGroup(QVBoxLayout* layout);
    void buildScaleGroup(QVBoxLayout* layout);
    void buildEffectsGroup(QVBoxLayout* layout);
    void buildPlacementGroup(QVBoxLayout* layout);
    void buildLookGroup(QVBoxLayout* layout);
    void buildBottomRow(QVBoxLayout* layout);
    void setBuiltInLogo();
    void fillRecord(layers::TMyImage_LAYER& rec) const;
    void refreshPreview();
    void recomputeRatios();
    void widthMoved(int value);
    void heightMoved(int value);
    void scaleBoxEntered(QLineEdit* box, QSlider* slider);
    void showScale(QLineEdit* box, int value);
    void tileChosen(bool tiled);
    void presetChosen(editor::PositionPreset preset);
    void showAnchor();  // the anchor controls, the buttons' checked anchor and the X and Y boxes
    void applyPreset();
    void showPosition();
    void pickColor(QPoint at);
    void chooseFromGallery();
    void chooseFile();
    void changed();

    QWidget* content_ = nullptr;
    AppContext& context_;
    Bitmap logo_;
    Bitmap mask_;
    std::filesystem::path path_;  // empty for the built-in or an inverted logo
    // The logo changed since the last loadLayer: applyTo gives the layer this logo too.
    bool logoChanged_ = false;
    PanelPhoto photo_;
    double ratioX_ = 0, ratioY_ = 0;
    double x_ = 0.5, y_ = 0.5;
    editor::PositionPreset preset_ = editor::PositionPreset::kNone;

    QLabel* link_;
    QToolButton* openFile_;
    QPushButton* gallery_;
    LogoPreview* preview_;
    QSlider* widthSlider_;
    QSlider* heightSlider_;
    QLineEdit* widthBox_;
    QLineEdit* heightBox_;
    QCheckBox* lock_;
    QCheckBox* shadow_;
    QSpinBox* shadowDistance_;
    QSpinBox* shadowSoftness_;
    ColorSwatch* shadowColor_;
    QCheckBox* key_;
    QSpinBox* tolerance_;
    ColorSwatch* keyColor_;
    QRadioButton* single_;
    QRadioButton* tile_;
    SliderWithNumber* spacing_;
    QSpinBox* xBox_;
    QSpinBox* yBox_;
    SliderWithNumber* opacity_;
    SliderWithNumber* rotation_;
    QCheckBox* autoSize_;
    QToolButton* autoSizeHint_;
    QLabel* sizeHint_;
    QWidget* presets_;
    std::array<QToolButton*, 9> presetButtons_{};
    AnchorControls* anchorControls_ = nullptr;
    // Set: the logo is anchored (the position buttons choose the anchor, a drag the margin).
    std::optional<layers::AnchoredPlacement> anchored_;
    std::optional<layers::BoxSize> measuredBox_;
    QPushButton* ok_;
};

}  // namespace lumetra::app
