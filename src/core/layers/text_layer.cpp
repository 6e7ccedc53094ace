#include "core/layers/text_layer.h"

#include <utility>

namespace lumetra::layers {

TTextLayer::TTextLayer(TFastBMP* image, std::vector<std::string> lines, const TMyTEXT_LAYER& settings)
    : TLayer(image, kTextLayer), text(std::move(lines)), text_layer(settings) {}

void TTextLayer::Update(TFastBMP& image, double pws, double phs, bool a_m) {
    TLayer::Update(image, pws, phs, a_m);
    if (pws != 1.0 && pws != 0.0) scale = pws;
}

TFastBMP TTextLayer::Draw(RenderContext& /*ctx*/) {
    // NOT YET IMPLEMENTED: text drawing arrives with the font engine; until then the image passes unchanged.
    return TakeBack();
}

}  // namespace lumetra::layers
