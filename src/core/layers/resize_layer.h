#pragma once
// TResizeLayer: resizes the composed picture.

#include <cstdint>
#include <optional>

#include "core/layers/layer.h"
#include "core/layers/resize_panel_state.h"

namespace lumetra::layers {

struct TMyResize_LAYER {
    int32_t width = 0;    // target size in pixels; -1 and -1 when set in percent
    int32_t height = 0;
    bool lock = false;
    int32_t smooth = 0;   // 0 "Smooth", 1 "Sharpen", 2 "Sawtooth"
};

class TResizeLayer : public TLayer {
public:
    explicit TResizeLayer(TFastBMP* image);

    TFastBMP Draw(RenderContext& ctx) override;

    TMyResize_LAYER Resize_layer;
    // The resize panel as it stood when the design was saved; used when no editor panel is there to read.
    // Without it, a pixel-mode record resizes to its own width and height and a percentage-mode one
    // (−1, −1) keeps 100 %.
    std::optional<ResizePanelState> panel_state;
};

}  // namespace lumetra::layers
