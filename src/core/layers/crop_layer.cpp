#include "core/layers/crop_layer.h"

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

TFastBMP TCropLayer::Draw(RenderContext& /*ctx*/) {
    // NOT YET IMPLEMENTED: cropping is written separately; until then the layer leaves the image as is
    // (which is also what it does whenever main_work is false).
    return TakeBack();
}

}  // namespace lumetra::layers
