#include "core/layers/name_layer.h"

namespace lumetra::layers {

TNameLayer::TNameLayer() : TLayer(kNameLayer) {}

std::unique_ptr<TLayer> TNameLayer::Clone() const { return std::make_unique<TNameLayer>(*this); }

// The rename settings act on file names only (the batch run reads them); the pixels pass through.
DrawResult TNameLayer::Draw(TFastBMP image, const PreviewScales& /*scales*/, const RenderContext& /*ctx*/) const {
    return {std::move(image), {}};
}

}  // namespace lumetra::layers
