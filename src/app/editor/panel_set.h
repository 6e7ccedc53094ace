#pragma once
// The editor's six property panels (text, image, frame, crop, resize, rename) and the few extra calls the
// editor makes on the crop and resize panels besides the LayerPanel contract.

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "app/controls/layer_panel.h"
#include "core/batch/photo_list.h"
#include "core/editor/crop_panel.h"

namespace lumetra::app {

struct AppContext;

// The crop panel's edges as the canvas reads and drags them. Setting edges makes the panel emit edited().
struct CropControls {
    std::function<editor::CropPercent()> percent;
    std::function<void(const editor::CropPercent&)> setPercent;
    std::function<editor::CropPixels()> pixels;
    std::function<void(const editor::CropPixels&)> setPixels;
    std::function<bool()> percentMode;
    std::function<bool()> previewOn;
    std::function<bool()> lockOn;

    bool available() const { return bool(percent); }

    // The calls of any panel that offers them under these names.
    template <class Panel>
    static CropControls Of(Panel* p) {
        return {[p] { return p->percent(); },     [p](const editor::CropPercent& v) { p->setPercent(v); },
                [p] { return p->pixels(); },      [p](const editor::CropPixels& v) { p->setPixels(v); },
                [p] { return p->percentMode(); }, [p] { return p->previewOn(); },
                [p] { return p->lockOn(); }};
    }
};

struct PanelSet {
    std::array<LayerPanel*, 6> panels{};  // by layer kind; owned by the widget they were made for
    CropControls crop;                    // empty while the crop panel is not there
    // Each composed preview, for the crop panel's small view of it.
    std::function<void(const QImage&)> showComposed;
    // The photo list changed (the rename panel lists every photo).
    std::function<void()> photoListChanged;

    LayerPanel* operator[](int kind) const { return panels[size_t(kind)]; }
};

// Makes the six panels as children of `parent`.
PanelSet MakePanelSet(AppContext& context, const batch::PhotoList& photos, QWidget* parent);

// A panel whose window is not part of this build: it says so, edits nothing and makes no layer (null).
class UnbuiltPanel : public LayerPanel {
    Q_OBJECT
public:
    UnbuiltPanel(layers::LayerKind kind, const QString& title, QWidget* parent = nullptr);
    layers::LayerKind kind() const override { return kind_; }
    void loadLayer(const layers::Layer&) override {}
    void applyTo(layers::Layer&) const override {}
    std::unique_ptr<layers::Layer> makeLayer() const override { return nullptr; }

private:
    layers::LayerKind kind_;
};

}  // namespace lumetra::app
