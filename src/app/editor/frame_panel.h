#pragma once
// The frame panel: a texture along the border in a chosen shape, a pattern frame laid over the photo and
// outer lines in a three-colour gradient, each switched on by its own check box. The texture and pattern
// lists come from the program's picture folders and the user's own, checked on a worker.

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls/layer_panel.h"
#include "core/imaging/bitmap.h"
#include "core/layers/frame_layer.h"

class QCheckBox;
class QDoubleSpinBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace lumetra::app {

struct AppContext;
class CancelToken;
class ColorSwatch;
class SliderWithNumber;
class ProgressWindow;

struct FrameFolders {
    std::vector<std::filesystem::path> textures;  // the program's, then the user's
    std::vector<std::filesystem::path> patterns;
    std::filesystem::path userTextures;          // where the gallery's Add copies
    std::filesystem::path userPatterns;
};
// The program's "Texture" and "Pattern" folders and those of the user's data folder.
FrameFolders DefaultFrameFolders(const AppContext& context);

class FramePanel : public LayerPanel {
    Q_OBJECT
public:
    explicit FramePanel(AppContext& context, QWidget* parent = nullptr);
    FramePanel(AppContext& context, FrameFolders folders, QWidget* parent = nullptr);
    ~FramePanel() override;

    layers::LayerKind kind() const override { return layers::kFrameLayer; }
    void loadLayer(const layers::Layer& layer) override;
    void applyTo(layers::Layer& layer) const override;
    std::unique_ptr<layers::Layer> makeLayer() const override;
    std::unique_ptr<layers::Layer> pendingLayer() const override;

    // Builds the texture and pattern lists on a worker with the progress window (done once, when the panel
    // is first shown); listsBuilt() follows.
    void buildLists();
    bool listsReady() const { return listsReady_; }
    QStringList textures() const { return textures_; }
    QStringList patterns() const { return patterns_; }

    // Takes a texture or pattern file as the current choice (what the gallery or the file dialog returns).
    // A file that cannot be used is reported and changes nothing.
    bool chooseTexture(const QString& path);
    bool choosePattern(const QString& path);

    // The whole panel's size; it scrolls when given less.
    QSize sizeHint() const override;

signals:
    void listsBuilt();
    // A message shown to the user about the chosen texture or pattern.
    void problemReported(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void listsArrived(const QStringList& textures, const QStringList& patterns);
    void fillRecord(layers::TMyFrame_LAYER& rec) const;
    std::optional<double> relativeSize() const;
    void updateEnabled();
    void changed();
    void checkChoices();
    void report(const QString& message);
    // Take a file as the choice without announcing an edit; false (reported) when it cannot be used.
    bool takeTexture(const QString& path);
    bool takePattern(const QString& path);
    void setTextureChoice(const std::filesystem::path& path, const QImage& picture);
    void setPatternChoice(const std::filesystem::path& path, const codecs::DecodedImage* picture);
    void openTextureGallery();
    void openPatternGallery();
    void openTextureFile();
    void openPatternFile();

    QWidget* content_ = nullptr;
    AppContext& context_;
    FrameFolders folders_;
    bool listsStarted_ = false;
    bool listsReady_ = false;
    bool layerLoaded_ = false;  // a frame layer was shown: list arrivals announce no edit
    QStringList textures_;
    QStringList patterns_;
    QPointer<ProgressWindow> progress_;
    std::shared_ptr<CancelToken> listsToken_;
    QFuture<void> worker_;

    std::filesystem::path texturePath_;
    std::filesystem::path patternPath_;
    Bitmap patternMap_;
    Bitmap patternMask_;
    // A chosen file that is missing or unreadable is reported once and left out until another is chosen.
    bool textureFailed_ = false;
    bool patternFailed_ = false;
    // The pattern picture changed since the last loadLayer: applyTo gives the layer this picture too.
    bool patternChanged_ = false;

    QCheckBox* texture_;
    QToolButton* texturePicture_;
    QPushButton* textureGallery_;
    QToolButton* textureFile_;
    QLabel* textureLink_;
    QComboBox* shape_;
    QSpinBox* size_;
    QCheckBox* innerLine_;
    QSpinBox* innerWidth_;
    ColorSwatch* innerColor_;
    QWidget* opacityRow_;
    SliderWithNumber* textureOpacity_;

    QCheckBox* pattern_;
    QToolButton* patternPicture_;
    QPushButton* patternGallery_;
    QToolButton* patternFile_;
    QLabel* patternLink_;
    QSpinBox* offsetX_;
    QSpinBox* offsetY_;
    ColorSwatch* fillColor_;
    QSpinBox* patternOpacity_;
    QRadioButton* high_;
    QRadioButton* low_;

    QCheckBox* outline_;
    QSpinBox* outlineWidth_;
    QSpinBox* distance_;
    ColorSwatch* background_;
    ColorSwatch* color1_;
    ColorSwatch* color2_;
    ColorSwatch* color3_;
    // Every border and line width as a share of each photo's shorter side instead of pixels.
    QCheckBox* relative_;
    QDoubleSpinBox* relativeSize_;
    QPushButton* add_;
};

}  // namespace lumetra::app
