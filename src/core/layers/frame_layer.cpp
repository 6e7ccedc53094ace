#include "core/layers/frame_layer.h"

namespace lumetra::layers {

TFrameLayer::TFrameLayer(TFastBMP* image, const TFastBMP& _texture_bmp, const TFastBMP& _texture_mask,
                         const TFastBMP& _frame_map, const TFastBMP& _frame_mask, int32_t _frame_index_old,
                         int32_t _frame_index)
    : TLayer(image, kFrameLayer),
      texture_bmp(TFastBMP::CreateCopy(_texture_bmp)),
      texture_mask(TFastBMP::CreateCopy(_texture_mask)),
      frame_map(TFastBMP::CreateCopy(_frame_map)),
      frame_mask(TFastBMP::CreateCopy(_frame_mask)) {
    Frame_layer.frame_index_old = _frame_index_old;
    Frame_layer.frame_index_new = _frame_index;
}

TFastBMP TFrameLayer::Draw(RenderContext& /*ctx*/) {
    // NOT YET IMPLEMENTED: frame drawing is written separately; until then the layer leaves the image as is.
    return TakeBack();
}

}  // namespace lumetra::layers
