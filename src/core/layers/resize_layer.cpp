#include "core/layers/resize_layer.h"

namespace lumetra::layers {

TResizeLayer::TResizeLayer(TFastBMP* image) : TLayer(image, kResizeLayer) {}

TFastBMP TResizeLayer::Draw(RenderContext& /*ctx*/) {
    // NOT YET IMPLEMENTED: resizing is written separately; until then the layer leaves the image as is.
    return TakeBack();
}

}  // namespace lumetra::layers
