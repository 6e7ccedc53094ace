#pragma once
// ResizeLayer: resizes the composed picture.

#include <cstdint>
#include <optional>

#include "core/layers/layer.h"
#include "core/layers/resize_panel_state.h"

namespace lumetra::layers {

struct TMyResize_LAYER {
    int32_t width = 0;    // target size in pixels; -1 and -1 when set in percent
    int32_t height = 0;
    bool lock = false;    // "Constrain Proportion": each photo keeps its proportions within width × height
    int32_t smooth = 0;   // 0 "Smooth", 1 "Sharpen", 2 "Sawtooth"
};

// The size a resize gives a W × H image under the panel state: the pixel fields (W or H where a field holds no
// integer) or the percentages rounded; a target of 0 or less keeps that side. With keep_proportions (the
// "Constrain Proportion" lock) a pixel target is a box: the image keeps its own proportions and fits inside
// it, and an image of the box's proportions (to the pixel) gets exactly the box's size.
struct ResizeSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ResizeSize&, const ResizeSize&) = default;
};
// The other modes keep the photo's proportions by themselves and ignore keep_proportions. With
// never_enlarge a photo that a proportional resize would enlarge keeps its size, and a squashing pixel
// resize only shrinks (each side at most the photo's).
ResizeSize ResizeTarget(const ResizePanelState& panel, int W, int H, bool keep_proportions = false);
// The same for a picture shown at preview scales: the proportional modes aim at the photo's full size and
// give that target reduced by the scales, so the preview stays in step with the output; the panel's own
// pixel and percentage fields act on the picture as it is, as they always have.
ResizeSize ResizeTargetAtScale(const ResizePanelState& panel, int W, int H, bool keep_proportions,
                               const PreviewScales& scales);

// The filter list's text as the record's smooth value: "Smooth" 0, "Sharpen" 1, "Sawtooth" 2 (0 for others).
int32_t SmoothIndex(const std::string& filter);

// image resampled to w × h with the filter of smooth (0 bilinear, 1 Lanczos-3, 2 box); the filtered ones
// leave the image as it is unless both sides stay above 1. Returns true when the image was replaced.
bool ResizeImage(Bitmap& image, int w, int h, int32_t smooth);

// The panel a record stands for when no panel was saved: its pixel size, or 100 % for −1, −1.
ResizePanelState PanelFromRecord(const TMyResize_LAYER& record);

class ResizeLayer : public Layer {
public:
    ResizeLayer();

    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;

    // The panel state this layer resizes by: its own, else the one its record implies. Nothing outside the
    // layer (an editor panel, an earlier design) takes part: the layer alone decides the size.
    ResizePanelState EffectivePanel() const;

    TMyResize_LAYER Resize_layer;
    // The resize panel's settings this layer was made or last edited with (saved with the design). Without
    // them, a pixel-mode record resizes to its own width and height and a percentage-mode one (−1, −1)
    // keeps 100 %.
    std::optional<ResizePanelState> panel_state;
};

}  // namespace lumetra::layers
