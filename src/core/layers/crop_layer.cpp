#include "core/layers/crop_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

CropLayer::CropLayer(int32_t left, int32_t top, int32_t right, int32_t bottom, double left_percent,
                       double top_percent, double right_percent, double bottom_percent)
    : Layer(kCropLayer) {
    Crop_layer.trim_x_old = left;
    Crop_layer.trim_y_old = top;
    Crop_layer.trim_x1_old = right;
    Crop_layer.trim_y1_old = bottom;
    Crop_layer.rect_x = left_percent;
    Crop_layer.rect_y = top_percent;
    Crop_layer.rect_x1 = right_percent;
    Crop_layer.rect_y1 = bottom_percent;
}

std::unique_ptr<Layer> CropLayer::Clone() const { return std::make_unique<CropLayer>(*this); }

CropEdges CropLayer::Edges(int W, int H, const PreviewScales& scales) const {
    const TMyCrop_LAYER& c = Crop_layer;
    CropEdges e;
    if (c.Mode_Bfb) {
        e.x0 = RoundSat(c.rect_x / 100 * W);
        e.y0 = RoundSat(c.rect_y / 100 * H);
        e.x1 = RoundSat(c.rect_x1 / 100 * W);
        e.y1 = RoundSat(c.rect_y1 / 100 * H);
    } else {
        e.x0 = c.trim_x_old;
        e.y0 = c.trim_y_old;
        e.x1 = c.trim_x1_old;
        e.y1 = c.trim_y1_old;
        const double pws = scales.x, phs = scales.y;
        if (pws != 1.0 || phs != 1.0) {
            e.x0 = RoundSat(e.x0 * pws);
            e.y0 = RoundSat(e.y0 * phs);
            e.x1 = RoundSat(e.x1 * pws);
            e.y1 = RoundSat(e.y1 * phs);
        }
    }
    return e;
}

DrawResult CropLayer::Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const {
    // In the editor the crop is shown as a frame on the canvas; only output cuts the picture.
    if (!ctx.BatchRunning || image.empty()) return {std::move(image), {}};
    const CropEdges e = Edges(image.Width, image.Height, scales);
    // Edges given right to left or bottom to top still mean the same rectangle, and the part of it that
    // lies outside the picture (pixel edges set on a larger photo) has nothing to take.
    const int64_t left = std::clamp<int64_t>(std::min(e.x0, e.x1), 0, image.Width);
    const int64_t right = std::clamp<int64_t>(std::max(e.x0, e.x1), 0, image.Width);
    const int64_t top = std::clamp<int64_t>(std::min(e.y0, e.y1), 0, image.Height);
    const int64_t bottom = std::clamp<int64_t>(std::max(e.y0, e.y1), 0, image.Height);
    if (right <= left || bottom <= top)
        throw Error("The crop area lies outside the picture (" + std::to_string(image.Width) + " x " +
                    std::to_string(image.Height) + ").");
    Bitmap out(int(right - left), int(bottom - top));
    image.CopyRect(out, 0, 0, int(left), int(top), out.Width, out.Height);
    return {std::move(out), {}};
}

}  // namespace lumetra::layers
