#pragma once
// TLayer: one layer of a watermark design. The renderer passes the working image through the stack: Update
// hands a layer the current image and scales, Draw applies the layer and returns the image for the next one.

#include <cstdint>

#include "core/imaging/fast_bmp.h"
#include "core/layers/render_context.h"

namespace lumetra::layers {

// Layer kinds, the values of TLayer::ID and of the project file.
enum LayerKind : int32_t {
    kTextLayer = 0,
    kImageLayer = 1,
    kFrameLayer = 2,
    kCropLayer = 3,
    kResizeLayer = 4,
    kNameLayer = 5,
};

class TLayer {
public:
    virtual ~TLayer() = default;
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    // Applies the layer to the image of the last Update and returns the working image for the next layer.
    // The image is moved out of the renderer's buffer: in-place kinds return the same pixels, kinds that
    // replace the image return a new one and the received one is freed with it.
    virtual TFastBMP Draw(RenderContext& ctx) = 0;

    // Remembers the working image (not owned; valid until the following Draw), the preview scales and
    // whether the pointer is held.
    virtual void Update(TFastBMP& image, double pws, double phs, bool a_m);

    int32_t ID = 0;
    bool CanShow = true;
    // The working image this layer draws onto; the renderer owns it.
    TFastBMP* fastbmp_back = nullptr;
    // Values of the last Update.
    double pic_width_scale = 1.0;
    double pic_height_scale = 1.0;
    bool application_mousedown = false;

protected:
    TLayer(TFastBMP* image, int32_t id) : ID(id), fastbmp_back(image) {}

    // The working image of the last Update, taken over for drawing; empty when there is none.
    TFastBMP TakeBack();
};

}  // namespace lumetra::layers
