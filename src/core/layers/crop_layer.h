#pragma once
// CropLayer: crops the composed picture; the renderer applies it after every other layer.

#include <cstdint>

#include "core/layers/layer.h"

namespace lumetra::layers {

struct TMyCrop_LAYER {
    bool Mode_pels = false;  // set in pixels
    bool Mode_Bfb = false;   // set in percent; when true the percentages are used
    bool lock = false;
    double rect_x = 0;       // edges in percent of the image's width or height
    double rect_y = 0;
    double rect_x1 = 0;
    double rect_y1 = 0;
    int32_t trim_x_old = 0;  // edges in pixels of the photo at full size
    int32_t trim_y_old = 0;
    int32_t trim_x1_old = 0;
    int32_t trim_y1_old = 0;
};

// Crop edges in pixels of the working image (left, top, right, bottom).
struct CropEdges {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CropLayer : public Layer {
public:
    // Pixel edges (left, top, right, bottom) and percentage edges of the photo.
    CropLayer(int32_t left, int32_t top, int32_t right, int32_t bottom, double left_percent, double top_percent,
               double right_percent, double bottom_percent);

    // Cuts the picture when composing for output (ctx.BatchRunning); in the editor the picture passes
    // through and the canvas draws the crop frame instead.
    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;

    // The edges on a W × H working image: the percentages when Mode_Bfb is set, otherwise the pixel edges
    // scaled to the preview. The canvas draws its crop frame from these.
    CropEdges Edges(int W, int H, const PreviewScales& scales) const;

    TMyCrop_LAYER Crop_layer;
};

}  // namespace lumetra::layers
