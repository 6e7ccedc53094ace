#include "core/layers/crop_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/error.h"
#include "core/layers/saturate.h"

namespace lumetra::layers {

TCropLayer::TCropLayer(TFastBMP* image, int32_t v1, int32_t v2, int32_t v3, int32_t v4, double v5, double v6,
                       double v7, double v8)
    : TLayer(image, kCropLayer) {
    Crop_layer.trim_x_old = v1;
    Crop_layer.trim_y_old = v2;
    Crop_layer.trim_x1_old = v3;
    Crop_layer.trim_y1_old = v4;
    Crop_layer.rect_x = v5;
    Crop_layer.rect_y = v6;
    Crop_layer.rect_x1 = v7;
    Crop_layer.rect_y1 = v8;
}

CropEdges TCropLayer::Edges(int W, int H) const {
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
        const double pws = pic_width_scale, phs = pic_height_scale;
        if (pws != 1.0 || phs != 1.0) {
            e.x0 = RoundSat(e.x0 * pws);
            e.y0 = RoundSat(e.y0 * phs);
            e.x1 = RoundSat(e.x1 * pws);
            e.y1 = RoundSat(e.y1 * phs);
        }
    }
    return e;
}

TFastBMP TCropLayer::Draw(RenderContext& /*ctx*/) {
    TFastBMP image = TakeBack();
    // In the editor the crop is shown as a frame on the canvas; only a batch run cuts the picture.
    if (!main_work || image.empty()) return image;
    const CropEdges e = Edges(image.Width, image.Height);
    // Edges given right to left or bottom to top still mean the same rectangle, and the part of it that
    // lies outside the picture (pixel edges set on a larger photo) has nothing to take.
    const int64_t left = std::clamp<int64_t>(std::min(e.x0, e.x1), 0, image.Width);
    const int64_t right = std::clamp<int64_t>(std::max(e.x0, e.x1), 0, image.Width);
    const int64_t top = std::clamp<int64_t>(std::min(e.y0, e.y1), 0, image.Height);
    const int64_t bottom = std::clamp<int64_t>(std::max(e.y0, e.y1), 0, image.Height);
    if (right <= left || bottom <= top)
        throw Error("The crop area lies outside the picture (" + std::to_string(image.Width) + " x " +
                    std::to_string(image.Height) + ").");
    TFastBMP out(int(right - left), int(bottom - top));
    image.CopyRect(out, 0, 0, int(left), int(top), out.Width, out.Height);
    return out;
}

}  // namespace lumetra::layers
