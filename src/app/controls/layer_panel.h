#pragma once
// The contract between the editor window and its property panels (text, image, frame, crop, resize,
// rename). A panel edits the settings of one layer kind; the editor owns the stack, the undo history and the
// preview. The editor asks a panel for its settings, never the other way round:
//   - a row picked in the layer list is shown with loadLayer (the layer is never changed by loading);
//   - every change the user makes emits edited(); the editor then writes the panel's settings into the
//     selected layer of the panel's kind with applyTo (one undo step; consecutive steps of one control may
//     merge), or, with no such layer selected, composes pendingLayer() on top as the preview;
//   - the panel's add button emits addRequested(); the editor adds makeLayer() to the stack.

#include <QWidget>

#include <memory>
#include <optional>

#include "core/layers/layer.h"
#include "core/layers/photo_facts.h"

namespace lumetra::app {

// The photo the editor previews, as the panels need it.
struct PanelPhoto {
    layers::PhotoFacts facts;   // placeholders and the EXIF menu
    bool hasExif = false;       // the photo has EXIF data (the EXIF menu is enabled only then)
    int width = 0;              // full size, upright
    int height = 0;
    int previewWidth = 0;       // the composed preview picture (the canvas image)
    int previewHeight = 0;
};

class LayerPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual layers::LayerKind kind() const = 0;

    // Shows a layer's settings in the controls. Emits nothing and never changes the layer.
    virtual void loadLayer(const layers::Layer& layer) = 0;
    // Writes the panel's settings into a layer of the panel's kind. State the panel does not show (the
    // layer's visibility, what its last draw measured) is left as it is.
    virtual void applyTo(layers::Layer& layer) const = 0;
    // A new layer holding the panel's settings (what the add button adds).
    virtual std::unique_ptr<layers::Layer> makeLayer() const = 0;
    // The pending preview drawn on top of the stack while no layer of this kind is selected; null when the
    // panel previews nothing (its preview is off, or, for text, the text box is empty).
    virtual std::unique_ptr<layers::Layer> pendingLayer() const { return nullptr; }

    // The photo being previewed changed (a new photo, or the same one turned).
    virtual void setPhoto(const PanelPhoto& /*photo*/) {}
    // What the last composition measured for this panel's layer (the selected one, or the pending one):
    // the auto-size hint and the box the position buttons place.
    virtual void showMeasurements(const layers::LayerMeasurements& /*measured*/) {}

    // Text and image panels: the watermark's centre as fractions of the composed picture (X and Y). The
    // canvas moves it by dragging through setPosition, which clamps to the panel's field limits, updates the
    // X and Y fields and emits edited().
    virtual bool movable() const { return false; }
    virtual std::optional<QPointF> position() const { return std::nullopt; }
    virtual void setPosition(QPointF /*centre*/) {}

signals:
    void edited();
    void addRequested();
};

}  // namespace lumetra::app
