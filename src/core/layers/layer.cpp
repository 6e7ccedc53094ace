/*
 * Update records a pointer to the caller's image, the preview scales and a pointer-down flag;
 * TakeBack later moves that image out and forgets the pointer.
 */
#include "core/layers/layer.h"

#include <utility>

namespace lumetra::layers {

void TLayer::Update(TFastBMP& image, double pws, double phs, bool a_m) {
    fastbmp_back = &image;
    pic_width_scale = pws;
    pic_height_scale = phs;
    application_mousedown = a_m;
}

TFastBMP TLayer::TakeBack() {
    if (!fastbmp_back) return TFastBMP();
    TFastBMP image = std::move(*fastbmp_back);
    fastbmp_back = nullptr;
    return image;
}

}  // namespace lumetra::layers
