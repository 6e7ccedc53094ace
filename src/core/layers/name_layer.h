#pragma once
// RenameLayer: carries the batch run's rename settings; it never changes the pixels.

#include <cstdint>
#include <string>

#include "core/layers/layer.h"

namespace lumetra::layers {

struct TMyNAMe_LAYER {
    bool by_123 = false;          // numeric counter
    bool by_abc = false;          // letter counter
    int32_t begin_point = 0;      // first number
    char16_t begin_abc = 0;       // first letter, one UTF-16 code unit
    int32_t skip = 0;             // counter step
    int32_t option = 0;           // case option of the rename panel
};

class RenameLayer : public Layer {
public:
    RenameLayer();

    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;

    TMyNAMe_LAYER name_layer;
    std::string name;  // rename pattern
    std::string ext;   // extension pattern
};

}  // namespace lumetra::layers
