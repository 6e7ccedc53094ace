#include "core/layers/name_layer.h"

namespace lumetra::layers {

TNameLayer::TNameLayer(TFastBMP* image) : TLayer(image, kNameLayer) {}

// The rename settings act on file names only (the batch run reads them); the pixels pass through.
TFastBMP TNameLayer::Draw(RenderContext& /*ctx*/) { return TakeBack(); }

}  // namespace lumetra::layers
