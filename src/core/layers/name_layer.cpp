#include "core/layers/name_layer.h"

namespace lumetra::layers {

RenameLayer::RenameLayer() : Layer(kNameLayer) {}

std::unique_ptr<Layer> RenameLayer::Clone() const { return std::make_unique<RenameLayer>(*this); }

// The rename settings act on file names only (the batch run reads them); the pixels pass through.
DrawResult RenameLayer::Draw(Bitmap image, const PreviewScales& /*scales*/, const RenderContext& /*ctx*/) const {
    return {std::move(image), {}};
}

}  // namespace lumetra::layers
