#include "core/layers/image_layer.h"

namespace lumetra::layers {

TImageLayer::TImageLayer(TFastBMP* image, const TFastBMP& _logo_map, const TFastBMP& _logo_mask)
    : TLayer(image, kImageLayer),
      logo_map(TFastBMP::CreateCopy(_logo_map)),
      logo_mask(TFastBMP::CreateCopy(_logo_mask)),
      logo_map_bak(TFastBMP::CreateCopy(logo_map)),
      logo_mask_bak(TFastBMP::CreateCopy(logo_mask)) {}

void TImageLayer::Update(TFastBMP& image, double pws, double phs, bool a_m) {
    TLayer::Update(image, pws, phs, a_m);
    if (pws != 1.0 && pws != 0.0) scale = pws;
}

TFastBMP TImageLayer::Draw(RenderContext& /*ctx*/) {
    // NOT YET IMPLEMENTED: logo drawing is written separately; until then the layer leaves the image as is.
    return TakeBack();
}

}  // namespace lumetra::layers
